// The labels that the file, directory and channel commands jump to by the
// outcome of their work. The handlers jump by these records and the script
// checker reads the same table, so the two cannot drift apart.
#pragma once

#include <array>
#include <string_view>

namespace io {

struct OutcomeLabels {
  std::string_view command;            // the command word
  std::string_view ok;                 // the label of success; empty: success goes on below
  std::string_view error;              // the label of failure
  int switch_word = 0;                 // the word whose "N" turns both jumps off; 0: none
  int label_word = 0;                  // the word that names the failure label in place of error; 0: none
  int jump_words = 0;                  // the words the line needs before it can jump at all
  std::string_view failure = "fails";  // what the command does when it takes the error label
};

inline constexpr OutcomeLabels kCdOutcome{"/CD", "CDOK", "CDERROR", 3};
inline constexpr OutcomeLabels kMdOutcome{"/MD", "MDOK", "MDERROR", 3};
inline constexpr OutcomeLabels kRdOutcome{"/RD", "RDOK", "RDERROR", 3};
inline constexpr OutcomeLabels kExistOutcome{"/EXIST", "EXISTOK", "EXISTERROR", 3};
inline constexpr OutcomeLabels kRenameOutcome{"/RENAME", "RENAMEOK", "RENAMEERROR", 4};
inline constexpr OutcomeLabels kEraseOutcome{"/ERASE", "ERASEOK", "ERASEERROR", 3};
inline constexpr OutcomeLabels kFreeOutcome{"/FREE", "", "NOSPACE", 0, 4, 3, "finds less room than asked for"};
inline constexpr OutcomeLabels kOpenOutcome{"/OPEN", "", "OPENERROR", 0, 6};
inline constexpr OutcomeLabels kReadEndOutcome{"/READ", "", "EOF", 0, 0, 0, "reaches the end of the file"};
inline constexpr OutcomeLabels kReadOutcome{"/READ", "", "READERROR"};
inline constexpr OutcomeLabels kSearchOutcome{"/SEARCH", "SEARCHOK", "SEARCHERROR"};
// The extensions for installers.
inline constexpr OutcomeLabels kCopyOutcome{"/COPY", "COPYOK", "COPYERROR", 4};
inline constexpr OutcomeLabels kMdPathOutcome{"/MDPATH", "MDPATHOK", "MDPATHERROR", 3};

inline constexpr std::array<OutcomeLabels, 13> kOutcomes = {
    kCdOutcome,   kMdOutcome,      kRdOutcome,   kExistOutcome,  kRenameOutcome, kEraseOutcome, kFreeOutcome,
    kOpenOutcome, kReadEndOutcome, kReadOutcome, kSearchOutcome, kCopyOutcome,   kMdPathOutcome};

}  // namespace io
