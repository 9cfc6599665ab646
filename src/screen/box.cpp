// Boxes (provisional).
#include "screen/box.h"

namespace screen {

void DrawBox(int, int, int, int, std::uint8_t, std::uint8_t, std::string_view) {}
void CmdBox() {}
void CmdFrame() {}

}  // namespace screen
