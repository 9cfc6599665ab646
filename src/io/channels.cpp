// Text-file channels (provisional).
#include "io/channels.h"

namespace io {

void InitChannels() {}
void CloseAllChannels() {}
void CmdOpen() {}
void CmdClose() {}
void CmdRead() {}
void CmdWrite() {}
void CmdSearch() {}
void CmdFilePos() {}
void CmdFileSeek() {}

}  // namespace io
