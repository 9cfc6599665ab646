// Display lines and display codes.
//
// A display line is substituted, then walked character by character: text
// goes to the text stream, mark-up between 175 and 174 runs as display
// codes and takes no cells. Directive lines ("." or "/DISP") run their words
// as display codes directly. Code words are matched against one ordered
// table; the first row that matches acts, so the order of kCodes matters.
#include "screen/display.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "lang/abort.h"
#include "lang/hooks.h"
#include "lang/line.h"
#include "lang/words.h"
#include "platform/cp437.h"
#include "platform/timing.h"
#include "screen/paging.h"
#include "vars/fast_form.h"
#include "vars/numbers.h"
#include "vars/substitute.h"

namespace screen {

PresentationState g_presentation;

namespace {

enum class Action : std::uint8_t {
  Window,
  Standard,
  Speed,
  Fast,
  Type,
  Click,
  Quiet,
  Colours,
  ColoursGiven,
  Clear,
  ClearEol,
  Bell,
  Page,
  GoTo,
  Pause,
  Nothing,
  ResetCounter,
};

struct CodeRow {
  std::string_view word;  // the code, upper case
  bool prefix;            // matches every word that begins with it
  Action action;
  int fg = 0, bg = 0;  // the colours of an Action::Colours row
};

// ORDER MATTERS: the first matching row acts ("RE" is red, any other word
// beginning with "RE" resets the line counter; "GR" before "GO").
constexpr CodeRow kCodes[] = {
    {"WI", true, Action::Window},
    {"STD", false, Action::Standard},
    {"SP", true, Action::Speed},
    {"FA", true, Action::Fast},
    {"TYPE", false, Action::Type},
    {"CLICK", false, Action::Click},
    {"QU", true, Action::Quiet},
    {"BO", false, Action::Colours, 0, 7},
    {"BOLD", false, Action::Colours, 0, 7},
    {"UL", false, Action::Colours, 1, 0},
    {"BL", false, Action::Colours, 1, 0},
    {"GRAY", false, Action::Colours, 8, 0},
    {"GY", false, Action::Colours, 8, 0},
    {"GR", false, Action::Colours, 10, 0},
    {"CY", false, Action::Colours, 11, 0},
    {"RE", false, Action::Colours, 12, 0},
    {"MA", false, Action::Colours, 13, 0},
    {"YE", false, Action::Colours, 14, 0},
    {"WH", false, Action::Colours, 15, 0},
    {"NO", false, Action::Colours, 7, 0},
    {"#", false, Action::Colours, 7, 0},
    {"CO", true, Action::ColoursGiven},
    {"C", false, Action::ColoursGiven},
    {"CLR", false, Action::Clear},
    {"EOL", false, Action::ClearEol},
    {"BE", true, Action::Bell},
    {"PAGE", false, Action::Page},
    {"PG", false, Action::Page},
    {"GO", true, Action::GoTo},
    {"PAUSE", false, Action::Pause},
    {"PA", false, Action::Pause},
    {"OFF", false, Action::Nothing},
    {"END", false, Action::Nothing},
    {".", false, Action::Nothing},
    {"RE", true, Action::ResetCounter},
    {"ON", false, Action::Nothing},
    {"", true, Action::Nothing},  // any other word (or a lone "+") is ignored
};

const CodeRow& FindCode(std::string_view word) {
  for (const CodeRow& row : kCodes) {
    if (row.prefix ? word.starts_with(row.word) : word == row.word) return row;
  }
  return kCodes[std::size(kCodes) - 1];  // not reached: the last row matches every word
}

// The words of a line of display codes under the delimiter it is split with.
struct CodeWords {
  std::string_view text;
  char delimiter;
  Text Word(int n) const { return lang::GetWord(text, n, delimiter); }
};

std::optional<std::int32_t> IntegerWord(const CodeWords& text, int n) {
  return vars::ParsePlainInteger(text.Word(n).view());
}

std::optional<std::int32_t> SubstitutedIntegerWord(const CodeWords& text, int n) {
  return vars::ParsePlainInteger(vars::Substitute(text.Word(n).view()).view());
}

bool IsFull(const CodeWords& text, int k) { return platform::UpperCase(text.Word(k + 1).view()) == "FULL"; }

// How many of the words after the code at word k are its arguments.
int ArgumentWords(const CodeRow& row, const CodeWords& text, int k) {
  switch (row.action) {
    case Action::Window: return IsFull(text, k) ? 1 : 4;
    case Action::Speed:
    case Action::Pause: return 1;
    case Action::ColoursGiven:
    case Action::GoTo: return 2;
    case Action::Page: return vars::ParsePlainInteger(text.Word(k + 1).view()) ? 1 : 0;
    default: return 0;
  }
}

// "WI": "FULL", or left, top, right, bottom with their fall-backs and
// limits.
void WindowCode(const CodeWords& text, int k) {
  PresentationState& p = g_presentation;
  if (IsFull(text, k)) {
    p.window = {1, 1, platform::kCols, platform::kRows};
    platform::SetWindow(p.window);
    p.page_length = 23;
  } else {
    auto value = [&](int n, int fallback, int limit) {
      std::optional<std::int32_t> v = IntegerWord(text, n);
      return v ? std::clamp<std::int32_t>(*v, 1, limit) : fallback;
    };
    p.window = {value(k + 1, 1, platform::kCols), value(k + 2, 1, platform::kRows),
                value(k + 3, platform::kCols, platform::kCols), value(k + 4, 23, platform::kRows)};
    platform::SetWindow(p.window);  // an invalid rectangle leaves the window as it was
    p.page_length = static_cast<std::int16_t>(std::min(p.window.bottom - p.window.top, 23));
  }
  p.line_counter = 0;
}

// Runs the code of row at word k.
void RunRow(const CodeRow& row, const CodeWords& text, int k) {
  PresentationState& p = g_presentation;
  switch (row.action) {
    case Action::Window: WindowCode(text, k); break;
    case Action::Standard:
      SetTextColours(7, 0);
      p.typing_delay = 0;
      p.click = false;
      break;
    case Action::Speed: {
      std::optional<std::int32_t> ms = SubstitutedIntegerWord(text, k + 1);
      p.typing_delay = static_cast<std::int16_t>(ms.value_or(0));
      break;
    }
    case Action::Fast: p.typing_delay = 0; break;
    case Action::Type:
      p.click = true;
      p.typing_delay = 75;
      break;
    case Action::Click: p.click = true; break;
    case Action::Quiet: p.click = false; break;
    case Action::Colours: SetTextColours(row.fg, row.bg); break;
    case Action::ColoursGiven:
      SetTextColours(IntegerWord(text, k + 1).value_or(7), IntegerWord(text, k + 2).value_or(0));
      break;
    case Action::Clear:
      platform::ClearWindow();
      p.line_counter = 0;
      break;
    case Action::ClearEol: platform::ClearEol(); break;
    case Action::Bell: platform::WriteChar('\a'); break;
    case Action::Page:
      TakePromptRow(text.Word(k + 1).view());
      ShowPagePrompt();
      break;
    case Action::GoTo: {
      std::optional<std::int32_t> col = SubstitutedIntegerWord(text, k + 1);
      std::optional<std::int32_t> line = SubstitutedIntegerWord(text, k + 2);
      if (!col || !line) lang::Abort(lang::kGoNotNumber);
      platform::GotoXY(*col, *line);
      p.line_counter = 0;
      break;
    }
    case Action::Pause: PauseSeconds(vars::Substitute(text.Word(k + 1).view()).view()); break;
    case Action::ResetCounter: p.line_counter = 0; break;
    case Action::Nothing: break;
  }
}

// Calls code(row, k, blink) for each code word of text from first_word on,
// in order: its row, its word number and whether a "+" stood before it.
template <typename Code>
void ForEachCode(const CodeWords& words, int first_word, Code code) {
  const int n = lang::WordCount(words.text, words.delimiter);
  for (int k = first_word; k <= n; ++k) {
    Text word = platform::UpperCase(words.Word(k).view());
    std::string_view w = word.view();
    const bool blink = w.starts_with('+');
    if (blink) w.remove_prefix(1);
    const CodeRow& row = FindCode(w);
    code(row, k, blink);
    k += ArgumentWords(row, words, k);
  }
}

void RunCode(const CodeRow& row, const CodeWords& words, int k, bool blink) {
  if (blink) g_presentation.blink_next = true;
  RunRow(row, words, k);
}

bool IsDirectiveLine(std::string_view text, char delimiter) {
  if (!text.empty() && text[0] == '.') return true;
  Text first = platform::UpperCase(lang::GetWord(text, 1, delimiter).view());
  return first.view().substr(0, 5) == "/DISP";
}

// The click and the typing delay after one position of a shown line.
void TypingPause() {
  if (g_presentation.click) KeyClick();
  if (g_presentation.typing_delay > 0) platform::Wait(std::int64_t{g_presentation.typing_delay} * 1000, false);
}

}  // namespace

void InitPresentation() {
  g_presentation = PresentationState{};
  g_presentation.prompt_text = Text(kDefaultPrompt);
  g_presentation.saved_frame = platform::GetFrameSet();
}

namespace {

// A display line that runs again keeps its text split into its parts and
// the codes of its mark-up: the mark-up is found in the substituted line
// as ever, and one that reads as the line's own runs the codes kept for
// it.
bool MakeShownForm(vars::FastForm& f) {
  const std::string_view text = lang::g_line.text;
  const char delimiter = lang::g_line.delimiter;
  if (IsDirectiveLine(text, delimiter) || !vars::SplitReferences(text, f.Parts().split)) return false;
  f.Parts().shown_line = std::string(text);
  f.Parts().shown_delimiter = delimiter;
  for (std::size_t i = text.find(kMarkOpen); i < text.size(); i = text.find(kMarkOpen, i + 1)) {
    if (i + 1 < text.size() && text[i + 1] == kMarkOpen) {
      ++i;
      continue;
    }
    const std::size_t close = text.find(kMarkClose, i + 1);
    if (close == std::string_view::npos) break;
    vars::FastForm::MarkUp mark{std::string(text.substr(i + 1, close - i - 1)),
                                static_cast<std::uint16_t>(f.Parts().mark_codes.size()), 0};
    bool kept = true;
    ForEachCode(CodeWords{mark.text, delimiter}, 1, [&](const CodeRow& row, int k, bool blink) {
      kept = kept && k <= 0xFF && f.Parts().mark_codes.size() < 0xFFFF;
      if (kept)
        f.Parts().mark_codes.push_back(
            {static_cast<std::uint8_t>(&row - kCodes), static_cast<std::uint8_t>(k), blink});
    });
    if (!kept) return false;
    mark.count = static_cast<std::uint16_t>(f.Parts().mark_codes.size() - mark.first);
    f.Parts().marks.push_back(std::move(mark));
    i = close;
  }
  return true;
}

// The mark-up of a shown line: its codes as the line's form keeps them when
// it is the form's next mark-up (mark counts them), else read as they stand.
void ApplyMarkUp(std::string_view text, char delimiter, const vars::FastForm* form, std::size_t& mark) {
  const CodeWords words{text, delimiter};
  if (form && mark < form->parts->marks.size() && form->parts->marks[mark].text == text) {
    const vars::FastForm::MarkUp& m = form->parts->marks[mark++];
    for (std::size_t c = m.first; c < m.first + m.count; ++c) {
      const vars::FastForm::MarkCode& code = form->parts->mark_codes[c];
      RunCode(kCodes[code.row], words, code.word, code.blink);
    }
    return;
  }
  mark = form ? form->parts->marks.size() : 0;
  ForEachCode(words, 1, [&](const CodeRow& row, int k, bool blink) { RunCode(row, words, k, blink); });
}

}  // namespace

void ShowTextLine(std::string_view text, char delimiter) {
  // The script line being run, shown before: its form, made for the same
  // delimiter, while nobody watches substitutions.
  vars::FastForm* form = text.data() == lang::g_line.text.data() ? vars::CachedForm(MakeShownForm) : nullptr;
  if (form && (form->parts->shown_delimiter != delimiter || vars::SubstitutionWatched())) form = nullptr;
  if (!form && IsDirectiveLine(text, delimiter)) {
    if (text[0] == '/')
      ApplyDisplayCodes(text, 2, delimiter);
    else
      ApplyDisplayCodes(text.substr(1), 1, delimiter);
    return;
  }
  PresentationState& p = g_presentation;
  ++p.line_counter;
  if (p.line_counter > p.page_length) ShowPagePrompt();

  Text s;
  if (form && vars::SubstituteSplit(form->parts->split, s))
    vars::CountFastRun(vars::FastRun::Display);
  else
    s = vars::Substitute(text);
  bool line_end = true;
  if (!s.empty() && s.back() == '&') {
    s.pop_back();
    line_end = false;
  }
  const std::string_view v = s.view();
  bool plain = false;  // a "»" without its "«": the rest is ordinary text
  std::size_t mark = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != kMarkOpen || plain) {
      // Without a typing delay or a click, the text up to the next mark-up
      // goes out at once.
      if (!g_presentation.click && g_presentation.typing_delay <= 0) {
        const std::size_t end = plain ? v.size() : std::min(v.find(kMarkOpen, i), v.size());
        platform::WriteText(v.substr(i, end - i));
        i = end - 1;
        continue;
      }
      platform::WriteChar(v[i]);
    } else if (i + 1 < v.size() && v[i + 1] == kMarkOpen) {
      platform::WriteChar(kMarkOpen);
      ++i;
    } else {
      std::size_t close = v.find(kMarkClose, i + 1);
      if (close == std::string_view::npos) {
        plain = true;  // the lone "»" is dropped
      } else {
        ApplyMarkUp(v.substr(i + 1, close - i - 1), delimiter, form, mark);
        i = close;
      }
    }
    TypingPause();
  }
  if (line_end) platform::WriteLineEnd();
}

bool DescribeDisplayCode(std::string_view word, std::string_view text, int k, char delimiter, int& arguments) {
  const CodeRow& row = FindCode(word);
  arguments = ArgumentWords(row, CodeWords{text, delimiter}, k);
  return &row != &kCodes[std::size(kCodes) - 1] || word.empty();
}

void ApplyDisplayCodes(std::string_view text, int first_word, char delimiter) {
  const CodeWords words{text, delimiter};
  ForEachCode(words, first_word, [&](const CodeRow& row, int k, bool blink) { RunCode(row, words, k, blink); });
}

void SetTextColours(int fg, int bg) {
  PresentationState& p = g_presentation;
  unsigned f = static_cast<unsigned>(fg);
  if (p.blink_next) {
    f += 128;
    p.blink_next = false;
  }
  f &= 0xFF;
  if (f & 0xF0) f = (f & 0x0F) | 0x80;  // 16 and above: blinking
  // Blink and foreground come from f, the background from bg: nothing of
  // the old attribute remains.
  platform::SetAttr(static_cast<std::uint8_t>(f | ((static_cast<unsigned>(bg) & 7) << 4)));
}

// The click is a 440 Hz tone of 2 ms; without a speaker only its time passes.
void KeyClick() { platform::Wait(2000, false); }

void CmdDisplay() { ShowTextLine(lang::CurrentLine(), lang::Delimiter()); }

void CmdVersion() {
  struct Piece {
    Text text;
    std::uint8_t attr;
  };
  const Piece pieces[] = {
      {" ", 15},
      {"VANO", 30},
      {": Version: ", 15},
      {Text(kVersion), 14},
      {" [09/16/94] Script: ", 15},
      {lang::CurrentScriptName(), 11},
      {vars::FormatNumberPicture(" (##)", lang::ScriptLevel()), 15},
  };
  int col = 1;
  for (const Piece& piece : pieces) {
    platform::DirectWrite(platform::kRows, col, piece.text.view(), piece.attr);
    col += static_cast<int>(piece.text.size());
  }
  // Blanks up to 72 cells; a line that passes column 80 is cut at the edge.
  if (col <= 72) platform::DirectWrite(platform::kRows, col, std::string(73 - col, ' '), 15);
}

void CmdOff() {}

}  // namespace screen
