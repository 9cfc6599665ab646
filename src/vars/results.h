// The variables that commands store their results in under names of their
// own. The commands store by these names and the script checker knows them
// from here.
#pragma once

#include <array>
#include <string_view>

namespace vars {

inline constexpr std::string_view kStrPos = "StrPos";          // "/SUBST": where the text was found
inline constexpr std::string_view kFileName = "FILENAME";      // the file picker's choice
inline constexpr std::string_view kDiskFree = "DISKFREE";      // "/FREE": the free bytes
inline constexpr std::string_view kFileSize = "FILESIZE";      // "/SIZE": the file's size
inline constexpr std::string_view kFileDate = "FILEDATE";      // "/SIZE": the file's date
inline constexpr std::string_view kFileTime = "FILETIME";      // "/SIZE": the file's time
inline constexpr std::string_view kFileBuffer = "FILEBUFFER";  // "/READ": the line read
inline constexpr std::string_view kChar = "CHAR";              // the key of "/GETC", "/INKEY" and others

inline constexpr std::array<std::string_view, 8> kResultVariables = {
    kStrPos, kFileName, kDiskFree, kFileSize, kFileDate, kFileTime, kFileBuffer, kChar};

}  // namespace vars
