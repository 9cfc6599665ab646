// The abort codes: each is the text of digits that the message file
// "VANO.ERR" pairs with its message (the program holds no message texts).
// A code that stands for two failures has one name for each.
#pragma once

#include <string_view>

namespace lang {

using AbortCode = std::string_view;

// One code a line, its comment in a column.
// clang-format off
inline constexpr AbortCode kResultNotStored = "4";        // "/GETS", "/GETN", "/ASK" or "/SUBST" cannot store its result variable
inline constexpr AbortCode kNoLabel = "5";                // a jump finds no label (jumps, outcomes, "/GOTOC", "/ASK", the stop label)
inline constexpr AbortCode kGosubTooDeep = "6";           // a "/GOSUB" beyond depth 10
inline constexpr AbortCode kReturnLost = "7";             // "/RETURN" cannot reposition the script
inline constexpr AbortCode kSetNotStored = "8";           // "/SET" cannot store its variable
inline constexpr AbortCode kNoCurrentDirectory = "9";     // "/GD" cannot read the current directory
inline constexpr AbortCode kDirectoryNotStored = "10";    // "/GD" cannot store its variable
inline constexpr AbortCode kAnswerNotText = "11";         // "/ASK": the answer is not in a text variable
inline constexpr AbortCode kFallbackNotText = "12";       // "/ASK": the fallback is not in a text variable
inline constexpr AbortCode kMissingWord = "13";           // a command lacks a word it requires
inline constexpr AbortCode kScriptNotOpened = "14";       // a script file cannot be opened
inline constexpr AbortCode kFileBufferNotStored = "15";   // "/READ" cannot store "FILEBUFFER"
inline constexpr AbortCode kVariableNotStored = "16";     // a result variable of "/SIZE", "/INFO", "/READ", "/SUBST" or "/GETENV" cannot be stored
inline constexpr AbortCode kNoSuchOperator = "17";        // a condition uses an operator that does not exist
inline constexpr AbortCode kLoopLost = "18";              // "/REPEAT" or "/UNTIL" cannot reposition the script
inline constexpr AbortCode kMathNotStored = "21";         // "/MATH" cannot store its result
inline constexpr AbortCode kStepOfText = "22";            // "/INC" or "/DEC" names a text variable
inline constexpr AbortCode kFilePosNotStored = "23";      // "/FILEPOS" cannot store its result
inline constexpr AbortCode kBoxRowNotNumber = "24";       // "/BOX": its top or bottom (word 3 or 5) is not a whole number
inline constexpr AbortCode kBoxColumnNotNumber = "25";    // "/BOX": its left or right (word 2 or 4) is not a whole number
inline constexpr AbortCode kSubstStartNotNumber = "26";   // "/SUBST": its word 6 is not a whole number
inline constexpr AbortCode kGoNotNumber = "29";           // a "GO" display code holds a position that is not a whole number
inline constexpr AbortCode kScriptNotPositioned = "30";   // a script file cannot be positioned at a return position
inline constexpr AbortCode kScriptNotFound = "31";        // a script file is not found
inline constexpr AbortCode kArgumentNotStored = "32";     // an argument variable cannot be stored
inline constexpr AbortCode kArgumentCountNotStored = "33";  // an argument-count variable cannot be stored
inline constexpr AbortCode kCallTooDeep = "34";           // a script call beyond level 10
inline constexpr AbortCode kRepeatTooDeep = "35";         // an 11th nested "/REPEAT"
inline constexpr AbortCode kPrintWithoutFile = "36";      // "/PRINT" without a file name
inline constexpr AbortCode kClockRowNotNumber = "37";     // "/CLOCK ON": word 3 is not a whole number
inline constexpr AbortCode kClockColumnNotNumber = "38";  // "/CLOCK ON": word 4 is not a whole number
inline constexpr AbortCode kClockNotStarted = "39";       // "/CLOCK": the clock cannot be started
inline constexpr AbortCode kClockWordUnknown = "40";      // "/CLOCK": word 2 is none of "ON", "OFF", "STD"
inline constexpr AbortCode kCalendarRowNotNumber = "41";  // "/CAL": word 2 is not a whole number
inline constexpr AbortCode kCalendarColumnNotNumber = "42";  // "/CAL": word 3 is not a whole number
inline constexpr AbortCode kKeyNotStored = "45";          // "/GETC", "/GOTOC" or "/INKEY" cannot store the key
inline constexpr AbortCode kFileNameNotStored = "46";     // "FILENAME" cannot be stored (the picker of substitution, "/DIR")
inline constexpr AbortCode kBoxColourNotNumber = "46";    // "/BOX": a colour is not a whole number
inline constexpr AbortCode kNotANumber = "49";            // a word that must be a number or a date is not one
inline constexpr AbortCode kNumberNotStored = "49";       // "/FREE", "/SIZE" or "/INFO" cannot store its number result
inline constexpr AbortCode kChannelOutOfRange = "50";     // a channel number outside 1 to 10
inline constexpr AbortCode kOpenModeUnknown = "51";       // "/OPEN" with a mode other than "R", "W" or "A"
inline constexpr AbortCode kChannelNotReady = "52";       // a channel is not open for the operation
inline constexpr AbortCode kDiskFull = "53";              // writing to a channel fails: the disk (or the user's quota) is full
inline constexpr AbortCode kFileTooLarge = "54";          // writing to a channel fails: the file would exceed the size limit
inline constexpr AbortCode kWriteFailed = "55";           // writing to a channel fails for another reason (an I/O error)
inline constexpr AbortCode kChannelNotReopened = "57";    // "/SEARCH" cannot reopen the channel after searching
inline constexpr AbortCode kGetNumberFourWords = "58";    // "/GETN" with exactly 4 words (a low bound without a high one)
inline constexpr AbortCode kSearchNotOpened = "58";       // "/SEARCH" cannot open the file for searching
// clang-format on

}  // namespace lang
