// The run state and the engine state: what the script engine knows about
// the run, the script levels, their labels, loops and subroutines.
//
// Positions are byte offsets into the script file of the line that will be
// read next. Script level 0 is the top-level script; called scripts are
// levels 1 to 10, each with a caller frame written when it was called.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line.h"
#include "lang/script_file.h"
#include "lang/words.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "vars/fast_form.h"
#include "vars/store.h"

namespace engine {

using lang::ScriptFile;
using platform::Text;
using platform::UpperCase;

// A script line as the run loop met it before: where the next line starts,
// and once it was dispatched as a command, its words and its command. The
// running script keeps a fixed number of them, found by the line's position
// (a loop runs the same lines again); a slot holds one line at a time, and
// there are about twice as many slots as the script has lines, up to 32768.
inline constexpr std::uint8_t kNoCommand = 0xFF;
struct PreparedLine {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::uint32_t pos = kNone;  // position of the line (kNone: the slot is free)
  std::uint32_t next = 0;     // position of the line after it
  std::uint8_t size = 0;      // the line's length as read
  bool direct = false;        // the line is its bytes as they stand (no UTF-8, not scrambled, not empty)
  bool scrambled = false;     // it was read unscrambled
  std::uint8_t command = kNoCommand;  // its entry in the command table, once known
  lang::Words words;                  // its words, once dispatched, under words.delimiter
  // Its fast form: made by its handler the second time the line is
  // dispatched (only a line that runs again gains by one), if the handler
  // keeps one for these words.
  std::uint16_t form = vars::kNoForm;
  bool shown = false;  // shown as a display line before
};

// The prepared lines of a script and their fast forms, put aside while
// another script runs.
struct PreparedTable {
  std::vector<PreparedLine> lines;
  int bits = 0;
  vars::FastForms forms;
};

// What tells one state of a script file from another: its identity and
// the time of its last change of status (set by any write, rename or
// creation, and by no program at will).
struct FileStamp {
  lang::FileIdentity id;
  std::int64_t ctime_s = 0, ctime_ns = 0;
  bool trusted = false;  // older than the clock's step when it was taken
  bool operator==(const FileStamp&) const = default;
};

struct RunState {
  bool end_flag = false;        // the current script has ended
  bool user_stop = false;       // Esc at a page prompt: unwind to a stop label
  bool cancel_all = false;      // the end of a called script ends the whole run
  bool redispatch = false;      // process the current line again instead of reading
  std::uint16_t exit_code = 0;  // exit code of a normal end or "/HALT"
  Text home;                    // current directory at start-up, DOS form; empty when longer than a text holds
  std::string home_host;        // the same, host form
  Text program_base;            // the program file's name without directory and extension
  bool window_open = false;     // the full-screen window exists
  bool aborting = false;        // an abort is under way: its lines stay on the screen
  Text command_tail;            // what followed the program's name on the command line
  std::string abort_note;       // more about an abort for standard error (which script was missing)
};

extern RunState g_run;

// The label index of one script: each label line's text lives in the
// script's bytes, so an entry holds only where the line starts, where the
// line after it starts and the hash of the label text (the line trimmed and
// upper-cased). Entries are grouped by hash bucket, in file order within a
// bucket; a lookup hashes the label, and compares the text of the entries
// of its bucket that have the same hash.
struct LabelEntry {
  std::uint32_t line;  // position of the label line
  std::uint32_t pos;   // position of the line after it
  std::uint32_t hash;  // hash of the label text
};

struct LabelIndex {
  std::shared_ptr<const std::string>
      source;         // the bytes the labels were read from (none: the running script's file)
  bool utf8 = false;  // how those lines were read
  bool scrambled = false;
  std::uint32_t lines = 0;             // lines of the script
  std::vector<LabelEntry> entries;     // grouped by bucket
  std::vector<std::uint32_t> buckets;  // bucket b: entries[buckets[b]] up to entries[buckets[b + 1]]
};

struct Loop {
  std::uint32_t start;  // the line after the "/REPEAT"
  std::uint32_t end;    // the line after its matching "/UNTIL"
};

struct SubroutineEntry {
  std::uint32_t return_pos;  // the line after the "/GOSUB"
  Text name;                 // word 2 of the "/GOSUB", substituted, at most 40
  int arg_count;             // words after the label word
  // The names of the argument variables and then of their count, prepared
  // by the fast form of the "/GOSUB" (none without it, or without arguments).
  std::vector<vars::PreparedName> arg_names;
};

struct SubroutineStack {
  std::array<SubroutineEntry, 10> entries;  // entries[d-1] belongs to depth d
  int depth = 0;                            // 0 to 10
};

struct CallerFrame {
  Text caller_name;                       // the caller's full path name
  std::string caller_host;                // the caller's host path, for reopening it
  std::uint32_t return_pos;               // the line after the call in the caller
  Text arg_prefix;                        // prefix of the call's argument variables
  int arg_count = 0;                      // words on the call line after the command word
  Text stop_label;                        // the caller's stop label (at most 80)
  std::unique_ptr<SubroutineStack> subs;  // the caller's subroutine stack
  bool scrambled = false;                 // the caller's scrambled flag
  Text group;                             // the caller's variable group
  ScriptFile file;         // the caller's text (a windowed caller: how its lines are read, no bytes)
  FileStamp stamp;         // a whole caller: its file as its bytes were read
  PreparedTable prepared;  // a whole caller: its prepared lines
};

// A script read whole that ended, kept for its next call while its file
// stays as it was read: its bytes, its label index and its prepared lines.
struct KeptScript {
  std::string host;
  FileStamp stamp;
  ScriptFile file;
  LabelIndex labels;
  PreparedTable prepared;
};

struct EngineState {
  int level = 0;                          // 0 top level, 1-10 called scripts
  Text script_name;                       // full path name of the running script
  std::string script_host;                // its host path
  ScriptFile file;                        // the running script's text
  bool file_open = false;                 // a script file is open
  std::uint32_t line_start = 0;           // position of the line read last
  bool scrambled = false;                 // lines are unscrambled as read
  Text group;                             // the script's variable group: its file name
  std::array<LabelIndex, 11> labels;      // label index per level
  std::array<CallerFrame, 11> frames;     // frames[l] is written by the call to level l
  std::vector<Loop> loops;                // the loop stack, shared by all levels
  Text stop_label;                        // stop label of the running script
  std::unique_ptr<SubroutineStack> subs;  // subroutine stack of the running script
  Text top_name;                          // the top-level script's full path name
  std::vector<PreparedLine> prepared;     // prepared lines of the running script, by position
  int prepared_bits = 0;                  // prepared.size() is 2 to this power
  std::uint32_t label_epoch = 0;          // counts every change of a label index
  FileStamp stamp;                        // the running script's file as its bytes were read
  std::vector<KeptScript> kept;           // scripts that ended, the last ended first
  std::uint64_t notice_clear =
      ~std::uint64_t{0};  // the screen's generation when the notice row was cleared last
};

extern EngineState g_engine;

}  // namespace engine
