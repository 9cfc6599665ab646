// Prompted input: the commands that ask the user and wait for the answer.
//
// Each handler reads its words from the current line (word 1 is the command
// word). A prompt is shown as a display line that ends without a line end,
// so the field or the key echo starts one blank behind it, at the cursor.
// The cursor is a block from the start of a command until the field takes
// over with its own shapes, and hidden when the command ends; every command
// except "/INKEY" ends with the line counter at 0. Wrong input is never an
// error: it is refused, overwritten or answered with the bell.
#include "io/input.h"

#include <algorithm>

#include "io/editor.h"
#include "lang/abort.h"
#include "lang/hooks.h"
#include "lang/line.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/timing.h"
#include "screen/display.h"
#include "vars/args.h"
#include "vars/evaluator.h"
#include "vars/numbers.h"
#include "vars/results.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace io {

namespace {

using platform::UpperCase;

constexpr int kDefaultFieldLength = 78;
constexpr int kNumberFieldLength = 20;
constexpr char kEsc = 27;

// The prompt goes to the display as written, and the display substitutes it
// once. Substituting it here as well would read the values put into it - an
// earlier answer of the user, a short file name with "~1" - as references.
void ShowPrompt(int n) { screen::ShowTextLine((lang::Arg(n) + " &").view(), lang::Delimiter()); }

void BeginInput() { platform::SetCursorShape(platform::CursorShape::Block); }

void EndInput() {
  screen::g_presentation.line_counter = 0;
  platform::SetCursorShape(platform::CursorShape::Hidden);
}

// The maximum length word of "/GETS": 78 when it is empty, the word "0" or
// not a whole number; otherwise only its low 8 bits count, so "00" and 256
// give a field that holds nothing.
int FieldLength(std::string_view word) {
  auto n = vars::ParsePlainInteger(word);
  if (!n || word == "0") return kDefaultFieldLength;
  return *n & 0xFF;
}

void StartFieldAtCursor(LineEditor& ed, std::string_view default_text, int max_len) {
  BeginEdit(ed, platform::CursorRow(), platform::CursorCol(), default_text, max_len);
}

// The field's first cell becomes the cursor again, and a line end follows,
// so the next output starts on the line below the prompt.
void EndField(const LineEditor& ed) {
  platform::SetCursorAt(ed.col, ed.row);
  platform::WriteLineEnd();
}

struct StringAnswer {
  Text variable;      // the variable that received the answer (word 2)
  Text default_name;  // the variable that supplied the default (word 3)
};

// "/GETS": shared by "/ASK".
StringAnswer GetString() {
  StringAnswer a;
  BeginInput();
  const int max_len = FieldLength(vars::SubstitutedArg(5).view());
  a.default_name = vars::SubstitutedArg(3);
  const Text default_text = vars::GetText(a.default_name.view()).value;
  g_editor.force_upper = UpperCase(lang::Arg(6).view()) == "UC";
  ShowPrompt(4);
  LineEditor ed;
  StartFieldAtCursor(ed, default_text.view(), max_len);
  RunEdit(ed);  // Esc leaves the default in the field: it is the answer
  EndField(ed);
  a.variable = vars::SubstitutedArg(2);
  if (!vars::SetText(a.variable.view(), TrimBlanks(ed.text.view()).view())) lang::Abort(lang::kResultNotStored);
  EndInput();
  g_editor.force_upper = false;
  return a;
}

// A bound or an entry read as a number: what the evaluator accepts as one.
bool ReadNumber(std::string_view text, double& value) {
  vars::EvalResult r = vars::EvaluateExpression(text);
  if (r.status != 1) return false;
  value = r.value;
  return true;
}

double NumberWordOrAbort(int n) {
  double v;
  if (!ReadNumber(vars::SubstitutedArg(n).view(), v)) lang::Abort(lang::kNotANumber);
  return v;
}

// The default of a number field: fixed-point with the given decimals, as a
// picture writes it (rounded like every number the program shows), as many
// integer places as the field has and no leading blanks.
Text FixedPoint(double value, int decimals) {
  constexpr std::string_view kPlaces = "####################";
  static_assert(kPlaces.size() == kNumberFieldLength);
  Text picture(kPlaces);
  if (decimals > 0) {
    picture += '.';
    picture += kPlaces.substr(0, static_cast<std::size_t>(std::min(decimals, kNumberFieldLength)));
  }
  return TrimBlanks(vars::FormatNumberPicture(picture.view(), value).view());
}

// "/GETC": shared by "/GOTOC". Answers the key.
char GetCharacter() {
  BeginInput();
  const int words = lang::ArgCount();
  const bool lower_mode = UpperCase(lang::Arg(words).view()) == "LC";
  Text allowed = vars::SubstitutedArg(3);
  if (!lower_mode) platform::UpperCaseInPlace(allowed);
  ShowPrompt(2);
  char key;
  for (;;) {
    const int code = platform::ReadKey();
    key = static_cast<char>(code);
    if (!lower_mode) key = platform::UpperChar(key);
    // The key's glyph stays at the cursor, which does not move, so the next
    // key overwrites it; control keys show their glyph and do not act.
    platform::DirectWrite(platform::CursorRow(), platform::CursorCol(), std::string_view(&key, 1),
                          platform::Attr());
    if (allowed.empty() || key == kEsc || allowed.view().find(key) != std::string_view::npos) break;
    // A refused extended key is one keystroke: its scan code must not be
    // taken for a letter of the list (Down would answer "P").
    if (code == 0) platform::ReadKey();
  }
  platform::WriteLineEnd();
  if (key == kEsc) lang::WithdrawStop();
  EndInput();
  Text variable(vars::kChar);
  if (words > 3) {
    Text named = UpperCase(vars::SubstitutedArg(4).view());
    if (named != "LC") variable = named;
  }
  if (!vars::SetText(variable.view(), std::string_view(&key, 1))) lang::Abort(lang::kKeyNotStored);
  return key;
}

}  // namespace

void InitInput() { InitEditor(); }

void CmdGetString() { GetString(); }

void CmdGetNumber() {
  BeginInput();
  const int words = lang::ArgCount();
  if (words < 3) lang::Abort(lang::kMissingWord);
  if (words == 4) lang::Abort(lang::kGetNumberFourWords);
  double low = 0, high = 0;
  if (words >= 5) {
    low = NumberWordOrAbort(4);
    high = NumberWordOrAbort(5);
    // Bounds given the wrong way round still mean the range between them;
    // taken literally they would refuse every entry.
    if (low > high) std::swap(low, high);
  }
  const int decimals = words >= 6 ? vars::IntegerArg(6, lang::kNotANumber) : 0;
  const Text variable = vars::SubstitutedArg(2);
  const double default_value = vars::GetNumber(variable.view()).value;
  ShowPrompt(3);
  LineEditor ed;
  StartFieldAtCursor(ed, FixedPoint(default_value, decimals).view(), kNumberFieldLength);
  double value = default_value;
  for (;;) {
    if (RunEdit(ed) == EditEnd::Escape) break;  // the value stays the default
    double typed;
    if (ReadNumber(TrimBlanks(ed.text.view()).view(), typed) &&
        (low == high || (typed >= low && typed <= high))) {
      value = typed;
      break;
    }
    platform::WriteChar(7);  // refused: the bell, and the text stays for editing
  }
  EndField(ed);
  if (!vars::SetNumber(variable.view(), value)) lang::Abort(lang::kResultNotStored);
  EndInput();
}

void CmdGetCharacter() { GetCharacter(); }

void CmdGotoC() {
  const char key = GetCharacter();
  // Esc is always accepted, and no label can be named by it: the key is
  // stored as "/GETC" stores it and the script goes on with the next line,
  // where it can test for it.
  if (key == kEsc) return;
  lang::JumpToOutcome(std::string_view(&key, 1), true);
}

void CmdAsk() {
  const StringAnswer a = GetString();
  vars::TextLookup answer = vars::GetText(a.variable.view());
  if (!answer.found_as_text) lang::Abort(lang::kAnswerNotText);
  vars::TextLookup fallback = vars::GetText(a.default_name.view());
  if (!fallback.found_as_text) lang::Abort(lang::kFallbackNotText);
  lang::JumpToEither(answer.value.view(), fallback.value.view());
}

void CmdInkey() {
  if (!platform::KeyWaiting()) {
    vars::Remove(vars::kChar);
    // One timer tick passes (a key ends it sooner), so that a loop that
    // polls takes no processor time while it waits and virtual time moves.
    platform::Wait(platform::MicrosToNextTick(platform::NowMicros()), true);
    return;
  }
  int code = platform::ReadKey();
  if (code == 0) code = platform::ReadKey();  // an extended key: its scan code is the key
  const char key = static_cast<char>(code);
  if (!vars::SetText(vars::kChar, std::string_view(&key, 1))) lang::Abort(lang::kKeyNotStored);
  const Text match = lang::ArgCount() >= 2 ? vars::SubstitutedArg(2) : Text();
  const bool matches = match.empty() || match == std::string_view(&key, 1);
  if (matches && lang::ArgCount() >= 3) lang::JumpToOutcome(vars::SubstitutedArg(3).view(), true);
}

}  // namespace io
