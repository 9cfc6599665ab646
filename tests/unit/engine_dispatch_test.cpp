#include "engine/dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <string>
#include <vector>

#include "lang/abort.h"
#include "run_line.h"
#include "vars/store.h"

namespace {

std::jmp_buf g_jump;
std::string g_code;

[[noreturn]] void CatchAbort(std::string_view code) {
  g_code = std::string(code);
  std::longjmp(g_jump, 1);
}

// Dispatches the line; answers the abort code, or "" when none came.
std::string DispatchCode(const std::string& line) {
  g_code.clear();
  lang::SetAbortHandler(CatchAbort);
  if (setjmp(g_jump) == 0) unit::RunLine(line);
  lang::SetAbortHandler(nullptr);
  return g_code;
}

struct LeastWords {
  std::string word;
  int words;  // least words of a line, the command word included
};

// A line one word short aborts with "13" before the handler acts; the store
// shows that no handler ran ("/MATH" and "/SUBST" would store, "/FILEPOS"
// and "/SEARCH" would abort "50" or "52" for their channel).
TEST(Dispatch, ALineShortOfWordsAbortsBeforeItsHandler) {
  const std::vector<LeastWords> cases = {
      {"/GOSUB", 2}, {"/IF", 2},    {"/MATH", 3},   {"/SUBST", 5},   {"/BOX", 5},
      {"/FRAME", 2}, {"/CLOCK", 2}, {"/SIZE", 2},   {"/INFO", 2},    {"/OPEN", 4},
      {"/CLOSE", 2}, {"/WRITE", 2}, {"/SEARCH", 3}, {"/FILEPOS", 3}, {"/FILESEEK", 3},
  };
  vars::Init();
  for (const LeastWords& c : cases) {
    std::string line = c.word;
    for (int k = 2; k < c.words; ++k) line += " 99";
    EXPECT_EQ(DispatchCode(line), "13") << line;
    EXPECT_EQ(vars::GetNumber("99").found, false) << line;
    EXPECT_EQ(vars::GetNumber("StrPos").found, false) << line;
  }
}

TEST(Dispatch, TheTableHoldsEveryCommandWordOnceWithItsCount) {
  std::vector<std::string_view> seen;
  for (const engine::CommandEntry& c : engine::CommandTable()) {
    EXPECT_EQ(std::count(seen.begin(), seen.end(), c.word), 0) << c.word;
    seen.push_back(c.word);
    EXPECT_GE(c.min_words, 1) << c.word;
    EXPECT_EQ(engine::LookupCommand(c.word), &c);
  }
  // The language's sixty-one words and the two extensions for installers,
  // which alone are marked as extensions.
  EXPECT_EQ(seen.size(), 63u);
  for (const engine::CommandEntry& c : engine::CommandTable())
    EXPECT_EQ(c.extension, c.word == "/COPY" || c.word == "/MDPATH") << c.word;
  const engine::CommandEntry* open = engine::LookupCommand("/OPEN");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->min_words, 4);
  EXPECT_EQ(engine::LookupCommand("/GOTOX"), nullptr);
}

// The checker words its jump notes from a row's note and reads variable
// roles at word 2 only: a label role without a note, a note without a
// label, or a variable role further on would go wrong there unseen.
TEST(Dispatch, TheCheckersFactsInTheRowsAreWhole) {
  for (const engine::CommandEntry& c : engine::CommandTable()) {
    bool names_label = false;
    for (std::size_t k = 0; k < c.facts.words.size(); ++k) {
      const lang::Role r = c.facts.words[k];
      names_label |= r == lang::Role::Label || r == lang::Role::Call || r == lang::Role::Keys;
      if (r == lang::Role::NumberVar || r == lang::Role::TextVar) {
        EXPECT_EQ(k, 0u) << c.word;
      }
    }
    EXPECT_EQ(names_label, !c.facts.jump_note.empty()) << c.word;
  }
  const engine::CommandEntry* inkey = engine::LookupCommand("/INKEY");
  ASSERT_NE(inkey, nullptr);
  EXPECT_EQ(inkey->facts.words[1], lang::Role::Label);
}

}  // namespace
