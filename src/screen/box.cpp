// "/BOX" and "/FRAME". The frame set itself lives in the screen model, where
// framed windows read it too; the start-up copy for "/FRAME RESET" is in the
// presentation state.
#include "screen/box.h"

#include "lang/abort.h"
#include "lang/line.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "screen/display.h"
#include "vars/args.h"
#include "vars/numbers.h"

namespace screen {

using lang::ArgCount;
using platform::Text;
using vars::IntegerArg;
using vars::SubstitutedArg;

namespace {

// An attribute word: absent or empty after substitution, the current text
// attribute; otherwise it must be a whole number (abort "46").
std::uint8_t AttributeArg(int n) {
  if (ArgCount() < n) return platform::Attr();
  Text word = SubstitutedArg(n);
  if (word.empty()) return platform::Attr();
  std::optional<std::int32_t> v = vars::ParsePlainInteger(word.view());
  if (!v) lang::Abort(lang::kBoxColourNotNumber);
  return static_cast<std::uint8_t>(*v);
}

}  // namespace

void DrawBox(int left, int top, int right, int bottom, std::uint8_t frame_attr, std::uint8_t title_attr,
             std::string_view title) {
  if (right <= left) return;
  platform::DrawFrame({left, top, right, bottom}, frame_attr, title_attr, title);
}

void CmdBox() {
  // Read in this order so that the first bad word decides the code.
  const std::uint8_t left = static_cast<std::uint8_t>(IntegerArg(2, lang::kBoxColumnNotNumber));
  const std::uint8_t top = static_cast<std::uint8_t>(IntegerArg(3, lang::kBoxRowNotNumber));
  const std::uint8_t right = static_cast<std::uint8_t>(IntegerArg(4, lang::kBoxColumnNotNumber));
  const std::uint8_t bottom = static_cast<std::uint8_t>(IntegerArg(5, lang::kBoxRowNotNumber));
  const std::uint8_t frame_attr = AttributeArg(6);
  const std::uint8_t title_attr = AttributeArg(7);
  const Text title = ArgCount() >= 8 ? SubstitutedArg(8) : Text();
  DrawBox(left, top, right, bottom, frame_attr, title_attr, title.view());
}

void CmdFrame() {
  if (ArgCount() < 7) {
    if (ArgCount() >= 2 && platform::UpperCase(SubstitutedArg(2).view()) == "RESET") {
      platform::SetFrameSet(g_presentation.saved_frame);
      return;
    }
    lang::Abort(lang::kMissingWord);
  }
  // Words 2 to 7 in the order of the frame set's fields; an empty word gives a blank.
  std::uint8_t ch[6];
  for (int k = 0; k < 6; ++k) {
    Text word = SubstitutedArg(k + 2);
    ch[k] = word.empty() ? ' ' : static_cast<std::uint8_t>(word[0]);
  }
  platform::SetFrameSet({ch[0], ch[1], ch[2], ch[3], ch[4], ch[5]});
}

}  // namespace screen
