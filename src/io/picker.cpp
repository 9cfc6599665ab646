// The file picker (provisional).
#include "io/picker.h"

namespace io {

Text PickFile(std::string_view, std::string_view) { return Text(); }
void CmdDir() {}

}  // namespace io
