// Display lines (provisional: plain text, a trailing "&" and the line end).
#include "screen/display.h"

#include "platform/cp437.h"
#include "platform/screen.h"
#include "screen/paging.h"
#include "vars/substitute.h"

namespace screen {

PresentationState g_presentation;

void InitPresentation() {
  g_presentation = PresentationState{};
  g_presentation.prompt_text = Text(kDefaultPrompt);
}

void ShowTextLine(std::string_view text) {
  if (!text.empty() && text[0] == '.') return;
  if (platform::UpperCase(text.substr(0, 5)) == "/DISP") return;
  Text s = vars::Substitute(text);
  bool line_end = true;
  if (!s.empty() && s.back() == '&') {
    s.pop_back();
    line_end = false;
  }
  std::string_view v = s.view();
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::size_t close = v[i] == '\xAF' ? v.find('\xAE', i) : std::string_view::npos;
    if (close != std::string_view::npos) i = close;
    else platform::WriteChar(v[i]);
  }
  if (line_end) platform::WriteLineEnd();
}

void ApplyDisplayCodes(std::string_view, int) {}

void SetTextColours(int fg, int bg) {
  platform::SetAttr(static_cast<std::uint8_t>((fg & 15) | ((bg & 7) << 4)));
}

void KeyClick() {}

void CmdDisplay() {}
void CmdVersion() {}
void CmdOff() {}

}  // namespace screen
