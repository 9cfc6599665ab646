// The ten text-file channels.
#pragma once

namespace io {

void InitChannels();
// Closes every open channel with its buffered output written.
void CloseAllChannels();

void CmdOpen();
void CmdClose();
void CmdRead();
void CmdWrite();
void CmdSearch();
void CmdFilePos();
void CmdFileSeek();

}  // namespace io
