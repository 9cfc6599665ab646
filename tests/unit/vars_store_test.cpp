#include "vars/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const vars::Variable& v : vars::g_store.list) names.emplace_back(v.name.view());
  return names;
}

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is shared by the whole program, so each test starts by emptying it and choosing a
    // known group.
    vars::Init();
    vars::SetCurrentGroup("TEST.SCR");
  }
};

TEST_F(Store, KindsNeverChange) {
  EXPECT_TRUE(vars::SetNumber("N", 5));
  EXPECT_FALSE(vars::SetText("N", "text"));
  EXPECT_TRUE(vars::SetText("T", "N/A!"));
  EXPECT_FALSE(vars::SetNumber("T", 1));

  // "N/A!" is both the answer for a missing or numeric variable and a text a variable may hold, as
  // T does. Only found_as_text tells these apart.
  vars::TextLookup t = vars::GetText("N");
  EXPECT_EQ(t.value.str(), "N/A!");
  EXPECT_FALSE(t.found_as_text);
  t = vars::GetText("NEVER");
  EXPECT_EQ(t.value.str(), "N/A!");
  EXPECT_FALSE(t.found_as_text);
  t = vars::GetText("T");
  EXPECT_EQ(t.value.str(), "N/A!");
  EXPECT_TRUE(t.found_as_text);

  vars::NumberLookup n = vars::GetNumber("N");
  EXPECT_EQ(n.value, 5);
  EXPECT_TRUE(n.found && n.is_number);
  n = vars::GetNumber("T");
  EXPECT_TRUE(n.found);
  EXPECT_FALSE(n.is_number);
  n = vars::GetNumber("NEVER");
  EXPECT_FALSE(n.found);
  EXPECT_EQ(vars::KindOf("N"), vars::VariableKind::Number);
  EXPECT_EQ(vars::KindOf("T"), vars::VariableKind::Text);
  EXPECT_EQ(vars::KindOf("NEVER"), vars::VariableKind::Missing);
}

TEST_F(Store, NamesAreCutAndUpperCased) {
  std::string long_name(40, 'a');
  ASSERT_TRUE(vars::SetText(long_name, "v"));
  // The 40-letter name was cut to 32, so its first 32 letters reach the same variable.
  EXPECT_EQ(vars::GetText(long_name.substr(0, 32)).value.str(), "v");
  ASSERT_TRUE(vars::SetText("name\x84", "x"));  // a-umlaut becomes A-umlaut
  EXPECT_EQ(vars::GetText("NAME\x8E").value.str(), "x");
  ASSERT_TRUE(vars::SetText("", "empty name"));
  EXPECT_EQ(vars::GetText("").value.str(), "empty name");
  EXPECT_EQ(Names(), (std::vector<std::string>{std::string(32, 'A'), "NAME\x8E", ""}));
}

TEST_F(Store, UpdatesInPlaceAndKeepsOrderAndGroup) {
  vars::SetText("A", "1");
  vars::SetNumber("B", 2);
  vars::SetText("C", "3");
  vars::SetCurrentGroup("OTHER.SCR");
  vars::SetText("A", "one");
  vars::SetNumber("B", 20);
  vars::SetText("D", "4");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(vars::g_store.list[0].group, "TEST.SCR");
  EXPECT_EQ(vars::GetText("A").value.str(), "one");
  vars::Remove("B");
  vars::Remove("NOT THERE");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "D"}));
  // A value taken from the store itself survives the append that stores it.
  for (int i = 0; i < 100; ++i) vars::SetText("V" + std::to_string(i), vars::g_store.list[0].text);
  EXPECT_EQ(vars::GetText("V99").value.str(), "one");
  // A new variable's text is cut to a text's length.
  ASSERT_TRUE(vars::SetText("LONG", std::string(300, 'x')));
  EXPECT_EQ(vars::g_store.list.back().text, std::string(255, 'x'));
}

TEST_F(Store, ClearGroups) {
  vars::SetText("A", "1");
  vars::SetCurrentGroup("SUB.SCR");
  vars::SetText("B", "2");
  vars::SetText("C", "3");
  vars::SetCurrentGroup("TEST.SCR");
  vars::SetText("D", "4");
  // Variable names ignore case, but group names do not: this clears nothing.
  vars::ClearGroup("sub.scr");
  EXPECT_EQ(Names().size(), 4u);
  vars::ClearGroup("SUB.SCR");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "D"}));
  // A long group name clears its group.
  vars::SetCurrentGroup("INSTALLER.SCR");
  vars::SetText("E", "5");
  vars::ClearGroup("INSTALLER.SCR");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "D"}));
  vars::ClearGroup("ALL");
  EXPECT_TRUE(Names().empty());
  vars::SetText("X", "1");
  vars::Remove("X");
  vars::SetText("Y", "1");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Y"}));
  vars::ClearAll();
  EXPECT_TRUE(Names().empty());
}

// Every name still finds its own value after removals close gaps in the
// list, however many variables there are.
TEST_F(Store, LookupsFollowRemovals) {
  for (int i = 0; i < 2000; ++i) {
    vars::SetCurrentGroup(i % 3 == 0 ? "SUB.SCR" : "TEST.SCR");
    vars::SetNumber("N" + std::to_string(i), i);
  }
  vars::Remove("n10");
  vars::ClearGroup("SUB.SCR");
  vars::Remove("N1999");
  for (int i = 0; i < 2000; ++i) {
    vars::NumberLookup n = vars::GetNumber("N" + std::to_string(i));
    bool kept = i % 3 != 0 && i != 10 && i != 1999;
    ASSERT_EQ(n.found, kept) << i;
    if (kept) {
      EXPECT_EQ(n.value, i);
    }
  }
  ASSERT_TRUE(vars::SetText("LATE", "x"));
  EXPECT_EQ(vars::g_store.list.back().name.view(), "LATE");
  EXPECT_EQ(vars::GetText("late").value.str(), "x");
}

// A bound name finds what a lookup by name finds after every change, for
// names bound before it and names that were missing when bound.
TEST_F(Store, BoundNamesFollowEveryRemoval) {
  const std::vector<std::string> names = {"A", "b", "N", "LONGNAMEOFTHIRTYTWOCHARACTERSXYZ1", "Z"};
  std::vector<vars::BoundName> bound(names.size());
  auto check = [&](const char* step) {
    for (std::size_t k = 0; k < names.size(); ++k)
      EXPECT_EQ(vars::FindBound(names[k], bound[k]), vars::FindVariableToChange(names[k]))
          << step << " " << names[k];
  };
  vars::SetNumber("A", 1);
  vars::SetText("B", "x");
  vars::SetCurrentGroup("SUB.SCR");
  vars::SetNumber("N", 3);
  vars::SetCurrentGroup("TEST.SCR");
  vars::SetNumber("LONGNAMEOFTHIRTYTWOCHARACTERSXYZ1-longer", 4);
  check("made");
  for (int i = 0; i < 100; ++i) vars::SetNumber("M" + std::to_string(i), i);  // the list moves in memory
  check("appended");
  vars::Remove("A");
  check("removed");
  vars::SetNumber("Z", 5);
  check("made again");
  vars::Remove("Z");  // the last one: the next variable takes its place
  vars::SetNumber("Q", 6);
  check("last removed, its place taken");
  vars::SetNumber("Z", 7);
  check("made once more");
  vars::ClearGroup("SUB.SCR");
  check("group cleared");
  vars::ClearAll();
  check("all cleared");
  vars::SetText("N", "now text");
  vars::SetNumber("A", 9);
  check("made of the other kind");
  vars::Init();
  check("started again");
}

// A subroutine's arguments and count, removed newest first and made again
// by the same names, are found through the places bound at the last call;
// a name made again of the other kind, or in another place, is looked up
// anew, and every bound name finds what a lookup by name finds.
TEST_F(Store, ArgumentsMadeAgainKeepTheirBoundPlaces) {
  vars::SetNumber("I", 1);
  const std::vector<std::string> names = {"I", "ADD01", "ADDCNT", "X"};
  std::vector<vars::BoundName> bound(names.size());
  auto check = [&](const char* step) {
    for (std::size_t k = 0; k < names.size(); ++k)
      EXPECT_EQ(vars::FindBound(names[k], bound[k]), vars::FindVariableToChange(names[k]))
          << step << " " << names[k];
  };
  auto call = [](const char* arg) {
    vars::SetText("ADD01", arg);
    vars::SetNumber("ADDCNT", 1);
  };
  auto leave = [] {
    vars::Remove("ADDCNT");
    vars::Remove("ADD01");
  };
  call("1");
  check("first call");
  const vars::BoundName first = bound[1];
  leave();
  check("returned");
  call("2");
  check("second call");
  EXPECT_EQ(bound[1].serial, first.serial);
  EXPECT_EQ(vars::GetText("ADD01").value.str(), "2");
  leave();
  vars::SetNumber("ADD01", 3);  // the other kind in the same place
  check("made a number");
  EXPECT_NE(bound[1].serial, first.serial);
  EXPECT_EQ(vars::GetNumber("ADD01").value, 3);
  vars::Remove("ADD01");
  vars::SetText("X", "x");  // another name takes the place
  vars::SetText("ADD01", "4");
  check("made after another");
  EXPECT_EQ(vars::FindBound("X", bound[3])->text, "x");
  EXPECT_EQ(vars::FindBound("ADD01", bound[1])->text, "4");
  vars::Remove("X");
  check("removed before the last");
  for (int depth = 0; depth < 20; ++depth) vars::SetText("R" + std::to_string(depth), "r");
  for (int depth = 19; depth >= 0; --depth) vars::Remove("R" + std::to_string(depth));
  call("5");
  check("after deep removals");
  EXPECT_EQ(vars::GetText("ADD01").value.str(), "5");
}

// Removals of the last variables, as subroutines' arguments leave, between
// makes and other removals: every name finds its own value or none, the
// order stays that of creation, with enough names that probes collide.
TEST_F(Store, LookupsFollowRemovalsOfTheLast) {
  std::vector<std::string> model;  // the names in creation order
  unsigned seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000; };
  for (int step = 0; step < 6000; ++step) {
    const unsigned r = next();
    if (r < 550 || model.empty()) {
      std::string name = "V" + std::to_string(next() * 7 % 3001);
      if (std::find(model.begin(), model.end(), name) == model.end()) model.push_back(name);
      ASSERT_TRUE(vars::SetText(name, name + "=")) << name;
    } else if (r < 950) {
      vars::Remove(model.back());
      model.pop_back();
    } else {
      const std::size_t k = next() % model.size();
      vars::Remove(model[k]);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
    }
    for (const std::string& name : model) ASSERT_EQ(vars::GetText(name).value.str(), name + "=") << step;
    ASSERT_FALSE(vars::GetText("V3001").found_as_text);
    if (step % 97 == 0) {
      ASSERT_EQ(Names(), model) << step;
    }
  }
  for (int i = 0; i <= 3001; ++i) {
    const std::string name = "V" + std::to_string(i);
    const bool kept = std::find(model.begin(), model.end(), name) != model.end();
    ASSERT_EQ(vars::GetText(name).found_as_text, kept) << name;
  }
}

TEST_F(Store, LongGroupsSharingTheirStartStayApart) {
  vars::SetCurrentGroup("VERYLONGNAME1.SCR");
  vars::SetText("A", "1");
  vars::SetCurrentGroup("VERYLONGNAME2.SCR");
  vars::SetText("B", "2");
  EXPECT_EQ(vars::g_store.list[0].group, "VERYLONGNAME1.SCR");
  // The two groups differ only in their 13th character; comparing fewer would remove A as well.
  vars::ClearGroup("VERYLONGNAME2.SCR");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A"}));
}

}  // namespace
