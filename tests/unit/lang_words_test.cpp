/*
 * Checks how a text is cut into words under a chosen delimiter. The table holds WordCount and
 * GetWord to written-out results, and the last test then holds SplitWords and WordOf to those two,
 * so an error shared by both ways of reading shows only in the written-out cases.
 */
#include "lang/words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "row_name.h"

namespace {

struct SplitCase {
  char delimiter;
  std::string text;
  std::vector<std::string> words;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, WordsAndCount) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(lang::WordCount(c.text, c.delimiter), static_cast<int>(c.words.size())) << c.text;
  for (std::size_t i = 0; i < c.words.size(); ++i)
    EXPECT_EQ(lang::GetWord(c.text, static_cast<int>(i) + 1, c.delimiter).str(), c.words[i])
        << c.text << " word " << i + 1;
  // Words are numbered from 1, and one past the last reads as empty. An empty word reads the same,
  // so only the count tells "a," (two words under a comma) from "a".
  EXPECT_EQ(lang::GetWord(c.text, static_cast<int>(c.words.size()) + 1, c.delimiter).str(), "");
}

// A blank delimiter merges runs of blanks and tabs, so an empty text has no words; a comma keeps
// empty fields, so it has one. Under a blank, ab'cd'ef gives cd and ef and loses ab; under a
// comma, 'ab'cd gives ab and loses cd. An unclosed quote or parenthesis drops the rest under a
// blank but still gives a word under a comma.
INSTANTIATE_TEST_SUITE_P(
    Words, Split,
    ::testing::Values(SplitCase{' ', "/SET X 5", {"/SET", "X", "5"}},
                      SplitCase{' ', "  /SET   X   'hello world'  ", {"/SET", "X", "hello world"}},
                      SplitCase{' ', "/IF (%A EQ 1) DONE", {"/IF", "(%A EQ 1)", "DONE"}},
                      SplitCase{' ', "ab'cd'ef gh", {"cd", "ef", "gh"}},
                      SplitCase{' ', "f(a b)g h", {"f(a b)g", "h"}},
                      SplitCase{',', "a,b,,c", {"a", "b", "", "c"}},
                      SplitCase{',', "a , b ,c", {"a ", " b ", "c"}}, SplitCase{',', "'x,y',z", {"x,y", "z"}},
                      SplitCase{',', "'ab'cd,ef", {"ab", "ef"}}, SplitCase{',', "", {""}},
                      SplitCase{' ', "", {}}, SplitCase{' ', " \t  \t", {}}, SplitCase{' ', "it's a test", {}},
                      SplitCase{' ', "/SET MSG it's", {"/SET", "MSG"}}, SplitCase{' ', "x (a b", {"x"}},
                      SplitCase{' ', "(a 'b) c", {"(a 'b)", "c"}}, SplitCase{' ', "'a (b' c", {"a (b", "c"}},
                      SplitCase{' ', "a) b", {"a)", "b"}}, SplitCase{'(', "a(b c", {"a(b c"}},
                      SplitCase{',', "a,", {"a", ""}}, SplitCase{'\t', "a\tb c", {"a\tb c"}},
                      SplitCase{'\t', "'ab'cd\tef", {"ab"}}, SplitCase{'(', "'ab'c(d", {"ab"}},
                      SplitCase{'\'', "a'b'c", {"a", "b", "c"}}, SplitCase{',', "x,(a,b", {"x", "(a,b"}},
                      SplitCase{',', "x,'a,b", {"x", "a,b"}}),
    unit::NameBy(&SplitCase::text));

// The last word ends on the text's last byte, with no delimiter behind it.
TEST(Words, LastWordOfA255CharacterText) {
  std::string text(250, 'a');
  text += " bcde";
  ASSERT_EQ(text.size(), 255u);
  EXPECT_EQ(lang::WordCount(text, ' '), 2);
  EXPECT_EQ(lang::GetWord(text, 2, ' ').str(), "bcde");
}

// One scan finds the same words as reading each word on its own: every text
// of up to five characters from the characters the reader treats apart,
// and longer random texts, under each kind of delimiter.
TEST(SplitWords, AgreesWithGetWord) {
  const std::string chars = " a\"'(),\t;";
  const std::string delimiters = " ,;\t(\"";
  std::vector<std::string> texts = {""};
  // Each pass appends every character to the texts of the pass before, which lie from begin to
  // end; end is taken before the list grows. Nine characters give 9, 81, 729, 6561 and 59049
  // texts.
  for (std::size_t begin = 0, len = 1; len <= 5; ++len) {
    std::size_t end = texts.size();
    for (std::size_t i = begin; i < end; ++i)
      for (char c : chars) texts.push_back(texts[i] + c);
    begin = end;
  }
  std::uint32_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    std::string t;
    // The fixed seed gives the same texts on each run. The shift leaves 16 bits, so the cast stays
    // non-negative and lengths run from 0 to 39.
    for (int k = static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 40; k > 0; --k)
      t.push_back(chars[((seed = seed * 1103515245 + 12345) >> 16) % chars.size()]);
    texts.push_back(t);
  }
  for (char d : delimiters) {
    for (const std::string& t : texts) {
      lang::Words w = lang::SplitWords(t, d);
      ASSERT_EQ(w.count, lang::WordCount(t, d)) << "[" << t << "] delimiter [" << d << "]";
      // Word 0 and the word past the last are compared too.
      for (int n = 0; n <= w.count + 1; ++n)
        ASSERT_EQ(lang::WordOf(t, w, n).str(), lang::GetWord(t, n, d).str())
            << "[" << t << "] word " << n << " delimiter [" << d << "]";
    }
  }
}

}  // namespace
