// Paging and pauses (provisional).
#include "screen/paging.h"

namespace screen {

void ShowPagePrompt() {}
void PauseSeconds(std::string_view) {}
void CmdPage() {}
void CmdPagePrompt() {}
void CmdPause() {}

}  // namespace screen
