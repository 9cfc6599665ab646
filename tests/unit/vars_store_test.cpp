#include "vars/store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const vars::Variable& v : vars::g_store.list) names.push_back(v.name);
  return names;
}

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    vars::Init();
    vars::SetCurrentGroup("TEST.SCR");
  }
};

TEST_F(Store, KindsNeverChange) {
  EXPECT_TRUE(vars::SetNumber("N", 5));
  EXPECT_FALSE(vars::SetText("N", "text"));
  EXPECT_TRUE(vars::SetText("T", "N/A!"));
  EXPECT_FALSE(vars::SetNumber("T", 1));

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
}

TEST_F(Store, ClearGroups) {
  vars::SetText("A", "1");
  vars::SetCurrentGroup("SUB.SCR");
  vars::SetText("B", "2");
  vars::SetText("C", "3");
  vars::SetCurrentGroup("TEST.SCR");
  vars::SetText("D", "4");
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
  EXPECT_EQ(vars::g_store.list.back().name, "LATE");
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

TEST_F(Store, LongGroupsSharingTheirStartStayApart) {
  vars::SetCurrentGroup("VERYLONGNAME1.SCR");
  vars::SetText("A", "1");
  vars::SetCurrentGroup("VERYLONGNAME2.SCR");
  vars::SetText("B", "2");
  EXPECT_EQ(vars::g_store.list[0].group, "VERYLONGNAME1.SCR");
  vars::ClearGroup("VERYLONGNAME2.SCR");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A"}));
}

}  // namespace
