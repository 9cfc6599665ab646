// The word reader. GetWord and WordCount run one left-to-right scan that
// treats the text as if one delimiter followed its last character; the rules
// are tested in a fixed order for each character (parentheses, inside
// parentheses, blank or TAB, the delimiter, quotes, anything else), the
// class of each character read from one table.
#include "lang/words.h"

#include <algorithm>
#include <climits>

#include "lang/chars.h"

namespace lang {

namespace {

struct WordSpan {
  int count;          // words completed
  std::size_t start;  // 0-based start of word n when count reached n
  std::size_t end;    // 0-based end (exclusive)
  std::size_t open;   // where a quote or parenthesis left open at the end opened, or npos
};

// Scans up to word n; record(start, end) is told of every word as it is
// completed, in order.
template <typename Record>
WordSpan Scan(std::string_view text, int n, char delim, Record record) {
  const bool blank_delim = delim == kBlank;
  // A TAB or parenthesis as the delimiter never separates words: the rules
  // for those characters come first. Only the end of the text ends a word.
  const bool separates = delim != '\t' && delim != '(' && delim != ')';
  int count = 0;
  int depth = 0;
  bool in_paren = false;
  bool in_quote = false;
  char quote = 0;
  bool between = blank_delim;
  bool skipping = false;  // after a closing quote, up to the next delimiter
  std::size_t start = 0, end = 0;
  std::size_t quote_at = 0, paren_at = 0;  // where the open quote and the outermost parenthesis opened
  const std::size_t len = text.size();

  for (std::size_t i = 0; i <= len; ++i) {
    if (i == len && !blank_delim && !skipping) {
      // The appended delimiter ends the last word. An open quote or
      // parenthesis ends there too, and a TAB or parenthesis chosen as the
      // delimiter, which never separates words, still ends the text's word.
      ++count;
      end = len;
      record(start, end);
      break;
    }
    const char c = i < len ? text[i] : delim;
    const std::uint8_t cls = ClassOf(c);
    if (skipping) {
      if (c == delim && separates) {
        skipping = false;
        between = true;
        start = i + 1;
      }
      continue;
    }
    if (cls & kParen) {
      if (!in_quote) {
        if (between) {
          between = false;
          start = i;
        }
        if (c == '(') {
          if (depth++ == 0) paren_at = i;
          in_paren = true;
        } else {
          if (depth > 0) --depth;
          in_paren = depth > 0;
        }
      }
    } else if (in_paren) {
      // Everything inside parentheses belongs to the word.
    } else if (cls & kSpace) {
      if (!in_quote) {
        if (blank_delim) {
          if (!between) {
            end = i;
            between = true;
            ++count;
            record(start, end);
          }
        } else if (between) {
          between = false;
          start = i;
        }
      }
    } else if (c == delim) {
      if (!in_quote) {
        ++count;
        end = i;
        between = true;
        record(start, end);
        if (count < n) start = i + 1;  // two delimiters in a row enclose an empty word
      }
    } else if (cls & kQuote) {
      if (!in_quote) {
        in_quote = true;
        quote_at = i;
        quote = c;
        between = false;
        start = i + 1;
      } else if (c == quote) {
        in_quote = false;
        end = i;
        between = true;
        ++count;
        record(start, end);
        if (!blank_delim) skipping = true;
      }
    } else if (between) {
      between = false;
      start = i;
    }
    if (count >= n) break;
  }
  const std::size_t open = in_quote ? quote_at : depth > 0 ? paren_at : std::string_view::npos;
  return {count, start, end, open};
}

constexpr auto Ignore = [](std::size_t, std::size_t) {};

}  // namespace

Text GetWord(std::string_view text, int n, char delimiter) {
  if (n < 1) return Text();
  WordSpan w = Scan(text, n, delimiter, Ignore);
  if (w.count < n || w.end < w.start) return Text();
  return Text(text.substr(w.start, w.end - w.start));
}

int WordCount(std::string_view text, char delimiter) { return Scan(text, INT_MAX, delimiter, Ignore).count; }

Words SplitWords(std::string_view text, char delimiter) {
  Words w;
  w.delimiter = delimiter;
  const std::uint8_t keep = text.size() <= UINT16_MAX ? kWordsKept : 0;
  // Under the blank, a text without quotes or parentheses is runs of
  // characters between blanks and TABs.
  if (delimiter == kBlank && keep > 0 &&
      std::none_of(text.begin(), text.end(), [](char c) { return ClassOf(c) & (kQuote | kParen); })) {
    std::size_t i = 0;
    const std::size_t len = text.size();
    for (;;) {
      while (i < len && (ClassOf(text[i]) & kSpace)) ++i;
      if (i == len) break;
      const std::size_t start = i;
      while (i < len && !(ClassOf(text[i]) & kSpace)) ++i;
      if (w.kept < keep)
        w.spans[w.kept++] = {static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(i - start)};
      ++w.count;
    }
    return w;
  }
  w.count = Scan(text, INT_MAX, delimiter, [&](std::size_t start, std::size_t end) {
              if (w.kept == keep) return;
              w.spans[w.kept++] = end < start ? WordPlace{}
                                              : WordPlace{static_cast<std::uint16_t>(start),
                                                          static_cast<std::uint16_t>(end - start)};
            }).count;
  return w;
}

Text WordOf(std::string_view text, const Words& words, int n) {
  if (n < 1 || n > words.count) return Text();
  if (n > words.kept) return GetWord(text, n, words.delimiter);
  const WordPlace& p = words.spans[n - 1];
  return Text(text.substr(p.start, p.size));
}

std::size_t UnclosedAt(std::string_view text, char delimiter) {
  return Scan(text, INT_MAX, delimiter, Ignore).open;
}

std::string_view TrimBlanksAndControls(std::string_view s) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace lang
