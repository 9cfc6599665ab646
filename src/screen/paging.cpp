// Paging and pauses.
//
// The page-prompt row of the presentation state is 0 for "one row below the
// cursor", a positive screen row for every prompt, or a negative one for the
// next prompt only. Pauses count whole seconds of the time of day on the
// absolute local time, so a pause runs on across midnight.
#include "screen/paging.h"

#include <cstdlib>
#include <string>

#include "lang/hooks.h"
#include "lang/line.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/timing.h"
#include "screen/display.h"
#include "vars/args.h"
#include "vars/numbers.h"

namespace screen {

using lang::Arg;
using lang::ArgCount;
using platform::Text;
using vars::SubstitutedArg;

namespace {

constexpr int kEsc = 27;
constexpr std::uint8_t kPromptAttr = 112;  // black on light grey

}  // namespace

bool TakePromptRow(std::string_view word) {
  std::optional<std::int32_t> row = vars::ParsePlainInteger(word);
  if (row) g_presentation.prompt_row = static_cast<std::int16_t>(*row);
  return row.has_value();
}

void ShowPagePrompt() {
  PresentationState& p = g_presentation;
  int row;
  if (p.prompt_row != 0) {
    row = std::abs(static_cast<int>(p.prompt_row));
    if (p.prompt_row < 0) p.prompt_row = 0;  // a negative row applies once
  } else {
    row = platform::CursorRow() + 1;
  }
  const std::string blanks(platform::kCols, ' ');
  if (row > platform::kRows) {
    platform::DirectWrite(platform::kRows, 1, blanks, platform::Attr());
    row = platform::kRows;
  }
  // A prompt longer than the row is cut at the screen edge.
  platform::DirectWrite(row, 2, p.prompt_text.view(), kPromptAttr);
  int key = platform::ReadKey();  // a two-code key leaves its second code waiting
  platform::DirectWrite(row, 1, blanks, 7);
  p.line_counter = 0;
  if (key == kEsc) {
    lang::RequestUserStop();
  }
}

void PauseSeconds(std::string_view seconds) {
  std::int32_t n = vars::ParsePlainInteger(seconds).value_or(0);
  if (n > 0) {
    constexpr std::int64_t kSecond = 1000000;
    std::int64_t now = platform::NowMicros();
    std::int64_t start = now - ((now % kSecond) + kSecond) % kSecond;
    platform::WaitUntil(start + std::int64_t{n} * kSecond, true);
  }
  if (!platform::KeyWaiting()) return;
  int key = platform::ReadKey();
  if (key == 0) platform::ReadKey();
  if (key == kEsc) ShowPagePrompt();
}

void CmdPage() {
  TakePromptRow(Arg(2).view());
  ShowPagePrompt();
}

void CmdPagePrompt() { g_presentation.prompt_text = ArgCount() < 2 ? Text(kDefaultPrompt) : SubstitutedArg(2); }

void CmdPause() {
  PauseSeconds(SubstitutedArg(2).view());
  for (int k = 3; k <= ArgCount(); ++k) {
    Text option = platform::UpperCase(Arg(k).view());
    if (option == "CLR") {
      platform::ClearWindow();
      g_presentation.line_counter = 0;
    } else if (option == "BELL") {
      platform::WriteChar('\a');
    } else if (option == "RESET") {
      g_presentation.line_counter = 0;
    }
  }
}

}  // namespace screen
