// The file picker: the list of a directory's entries, its window and keys,
// and the result texts.
//
// The list holds the files of the search directory that match the mask's
// last part and, from a second pass, every subdirectory whatever the mask
// says, ".." included (except at a drive's root, which has no parent) and
// "." left out; names beginning with "." are listed like any other. It is
// sorted directories first, each group by its listed name in code order,
// case aside; names are listed in their host case, a long one cut with a
// mark and shown whole on the bottom frame line while it is highlighted.
// The window's rows and columns are absolute screen positions counting from
// 1; the list draws itself with direct writes.
#include "io/picker.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "lang/abort.h"
#include "lang/line.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/dosmatch.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "vars/args.h"
#include "vars/results.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace io {

namespace {

using platform::UpperCase;

constexpr std::size_t kMaxEntries = 500;
constexpr std::string_view kNewFile = " is a new file";
constexpr std::size_t kEntriesPerLook = 256;
constexpr std::size_t kArgumentMax = 60;
constexpr int kEntryWidth = 40;
constexpr int kColumnsAsked = 4;

// The list asks for four columns and drops columns until its window, frame
// included, fits the screen width: one column on 80 columns.
constexpr int ColumnsThatFit() {
  int columns = kColumnsAsked;
  while (columns > 1 && columns * kEntryWidth + 2 > platform::kCols) --columns;
  return columns;
}
constexpr int kColumns = ColumnsThatFit();
static_assert(kColumns == 1, "the list draws one column");

constexpr platform::Rect kWindow{1, 1, kColumns* kEntryWidth + 2, kPickRows + 2};

constexpr std::uint8_t kWindowAttr = 7, kHeaderAttr = 15;
constexpr std::uint8_t kFileAttr = 7, kFileHighlight = 112;
constexpr std::uint8_t kDirAttr = 15, kDirHighlight = 120;

using platform::key::kEnter;
using platform::key::kEsc;
using namespace platform::scan;
// Ctrl with a letter gives the letter's place in the alphabet.
constexpr int kCtrlC = 3, kCtrlD = 4, kCtrlE = 5, kCtrlQ = 17, kCtrlR = 18, kCtrlS = 19, kCtrlW = 23,
              kCtrlX = 24, kCtrlZ = 26;

Text JoinDos(const Text& dir, std::string_view name) {
  Text t = dir;
  if (!t.empty() && t.back() != '\\') t += '\\';
  t += name;
  return t;
}

bool AtDriveRoot(const Text& dos_dir) { return dos_dir.size() == 3; }  // "C:\"

// The full name of a host path with a text after it; nothing when that is
// longer than a text holds: cut, it would name another path.
std::optional<Text> FullNameWith(const std::string& host, std::string_view after) {
  std::optional<Text> name = platform::WholeDosPath(host);
  if (!name || name->size() + after.size() > platform::kTextMax) return std::nullopt;
  *name += after;
  return name;
}

// The full name of an existing file as a result: its directory in DOS form,
// its own name as the host spells it ("C:\DOCS\readme.txt"), so that a
// script that makes a name from it names the same file on a host whose
// names tell case apart.
std::optional<Text> ChosenFileName(const std::string& host, std::string_view after) {
  const std::size_t slash = host.rfind('/');
  if (slash == std::string::npos) return FullNameWith(host, after);
  std::optional<Text> dir = platform::WholeDosPath(slash == 0 ? "/" : host.substr(0, slash));
  if (!dir) return std::nullopt;
  std::string name = dir->str();
  if (name.empty() || name.back() != '\\') name += '\\';
  name += platform::Cp437Name(host.substr(slash + 1));
  if (name.size() + after.size() > platform::kTextMax) return std::nullopt;
  return Text(name + std::string(after));
}

// Size, stamp and kind of a host path; false unless a file or a directory.
bool StatEntry(const std::string& path, PickEntry& e) {
  struct stat st;
  if (!platform::StatHost(path, st)) return false;
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;
  e.is_dir = S_ISDIR(st.st_mode);
  e.size = static_cast<std::uint64_t>(st.st_size);
  e.stamp = platform::StampOf(st.st_mtime);
  return true;
}

// In code order of the names without regard to case, as the list ordered
// them when it showed them in one case; names alike but for case by their
// host names.
void SortByShownName(std::vector<PickEntry>& v) {
  std::sort(v.begin(), v.end(), [](const PickEntry& a, const PickEntry& b) {
    const Text ua = UpperCase(a.shown.view()), ub = UpperCase(b.shown.view());
    if (ua.view() != ub.view()) return ua.view() < ub.view();
    return a.host_name < b.host_name;
  });
}

// The header: search path and mask with a blank on each side; a path too
// long for the frame keeps its end, where the directory and mask are.
Text Header(const PickList& l) {
  Text h(" ");
  h += JoinDos(l.dir, l.file_mask.view()).view();
  h += ' ';
  const std::size_t room = static_cast<std::size_t>(kWindow.right - kWindow.left - 1);
  if (h.size() > room) h = Text(h.view().substr(h.size() - room));
  return h;
}

void DrawEntry(const PickList& l, int idx) {
  const int row = kWindow.top + 1 + idx - l.cursor.top, col = kWindow.left + 1;
  if (idx >= static_cast<int>(l.entries.size())) {
    platform::DirectWrite(row, col, std::string(kEntryWidth, ' '), kWindowAttr);
    return;
  }
  const PickEntry& e = l.entries[static_cast<std::size_t>(idx)];
  const bool lit = idx == l.cursor.current;
  const std::uint8_t attr = e.is_dir ? (lit ? kDirHighlight : kDirAttr) : (lit ? kFileHighlight : kFileAttr);
  platform::DirectWrite(row, col, FormatPickEntry(e).view(), attr);
}

// The highlighted entry is drawn last: a terminal shorter than the window
// keeps the row written last in view.
void DrawList(const PickList& l) {
  const int count = static_cast<int>(l.entries.size());
  // The bottom frame line names the highlighted entry in full: names cut
  // in the list, and names that begin alike, are told apart there.
  const int width = kWindow.right - kWindow.left - 1;
  platform::DirectWrite(
      kWindow.bottom, kWindow.left + 1,
      std::string(static_cast<std::size_t>(width), static_cast<char>(platform::GetFrameSet().horizontal)),
      kWindowAttr);
  if (l.cursor.current < count) {
    const PickEntry& e = l.entries[static_cast<std::size_t>(l.cursor.current)];
    platform::DirectWrite(kWindow.bottom, kWindow.left + 2,
                          WholeNameLabel(e, static_cast<std::size_t>(width - 2)).view(), kHeaderAttr);
  }
  for (int i = 0; i < kPickRows; ++i)
    if (l.cursor.top + i != l.cursor.current) DrawEntry(l, l.cursor.top + i);
  if (l.cursor.current >= l.cursor.top && l.cursor.current < l.cursor.top + kPickRows)
    DrawEntry(l, l.cursor.current);
}

bool ShowWindow(const PickList& l) {
  platform::FramedWindow w;
  w.outer = kWindow;
  w.window_attr = w.frame_attr = kWindowAttr;
  w.title_attr = kHeaderAttr;
  w.title = Header(l);
  if (!platform::ShowFramedWindow(w)) return false;
  platform::SetCursorShape(platform::CursorShape::Hidden);
  return true;
}

// Shows the list and lets the user pick; Enter on a directory lists that
// directory. The chosen file's full name, or empty after Esc.
PickCode Pick(PickList& l, Text& chosen) {
  for (;;) {
    if (!ShowWindow(l)) return PickCode::Critical;
    PickStep step = PickStep::None;
    while (step == PickStep::None) {
      DrawList(l);
      step = ApplyPickKey(l.cursor, l.entries, platform::ReadKey());
    }
    platform::RemoveFramedWindow();
    if (step == PickStep::Cancel) {
      chosen.clear();
      return PickCode::Chosen;
    }
    const PickEntry& e = l.entries[static_cast<std::size_t>(l.cursor.current)];
    if (!e.is_dir) {
      // A name without extension ends in a dot.
      const bool dot = e.host_name.find('.') != std::string::npos;
      std::optional<Text> full = ChosenFileName(platform::JoinHost(l.host_dir, e.host_name), dot ? "" : ".");
      if (!full) return PickCode::PathNotFound;
      chosen = *full;
      return PickCode::Chosen;
    }
    if (e.host_name == "..") {
      std::size_t slash = l.host_dir.rfind('/');
      l.host_dir = slash == 0 || slash == std::string::npos ? "/" : l.host_dir.substr(0, slash);
    } else {
      l.host_dir = platform::JoinHost(l.host_dir, e.host_name);
    }
    l.dir = platform::DosPath(l.host_dir);
    PickCode code = ReadDirectory(l, false);
    if (code != PickCode::Chosen) return code;
  }
}

// The part of a full name that the form asks for.
Text InForm(const Text& full, std::string_view form) {
  if (form != "$F" && form != "$E") return full;
  std::string_view v = full.view();
  std::string_view name = platform::DosLastName(v);
  if (form == "$F") return Text(name);
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return Text();
  return Text(name.substr(dot + 1, 3));
}

Text ResultText(PickCode code, const Text& name, std::string_view form) {
  switch (code) {
    case PickCode::Chosen: return name.empty() ? Text() : InForm(name, form);
    case PickCode::PathNotFound: return Text("Path not found");
    case PickCode::NoMatch: return Text("No matching Files");
    case PickCode::NewFile: return name + kNewFile;
    case PickCode::NoMemory: return Text("Insufficient Memory");
    case PickCode::Critical: break;
  }
  return Text("Critical error");
}

void KeepVisible(PickCursor& c) {
  if (c.current < c.top) c.top = c.current;
  if (c.current >= c.top + kPickRows) c.top = c.current - kPickRows + 1;
}

void MoveBy(PickCursor& c, int count, int delta) {
  c.current = std::clamp(c.current + delta, 0, std::max(0, count - 1));
}

void Page(PickCursor& c, int count, int direction) {
  MoveBy(c, count, direction * kPickRows);
  c.top = std::clamp(c.top + direction * kPickRows, 0, std::max(0, count - kPickRows));
}

void JumpToInitial(PickCursor& c, const std::vector<PickEntry>& entries, char key) {
  const int count = static_cast<int>(entries.size());
  const char want = platform::UpperChar(key);
  for (int k = 1; k <= count; ++k) {
    int i = (c.current + k) % count;
    const Text& shown = entries[static_cast<std::size_t>(i)].shown;
    if (!shown.empty() && platform::UpperChar(shown[0]) == want) {
      c.current = i;
      return;
    }
  }
}

}  // namespace

PickCode ReadDirectory(PickList& l, bool first_build) {
  DIR* d = platform::OpenHostDir(l.host_dir);
  if (!d) return platform::IsDirectory(l.host_dir) ? PickCode::Critical : PickCode::PathNotFound;
  std::vector<PickEntry> files, dirs;
  std::size_t seen = 0;
  while (dirent* de = readdir(d)) {
    // A directory of a million entries takes a while: a stop request is
    // looked at once a block of them.
    if (++seen % kEntriesPerLook == 0) platform::PollExitSignal();
    std::string name = de->d_name;
    if (name == "." || name == "..") continue;
    PickEntry e;
    if (!StatEntry(platform::JoinHost(l.host_dir, name), e)) continue;
    e.host_name = name;
    // Names are shown as they are on the host, in their own case.
    e.shown = Text(platform::Cp437Name(name));
    if (e.is_dir) {
      dirs.push_back(std::move(e));
    } else if (platform::DosMatch(l.file_mask.view(), e.shown.view())) {
      files.push_back(std::move(e));
    }
  }
  closedir(d);
  if (!AtDriveRoot(l.dir)) {
    PickEntry up;
    if (StatEntry(platform::JoinHost(l.host_dir, ".."), up)) {
      up.host_name = "..";
      up.shown = Text("..");
      dirs.push_back(std::move(up));
    }
  }
  SortByShownName(files);
  SortByShownName(dirs);
  // Files are collected first: directories take the room that is left.
  files.resize(std::min(files.size(), kMaxEntries));
  dirs.resize(std::min(dirs.size(), kMaxEntries - files.size()));
  const bool only_parent = dirs.size() == 1 && dirs[0].host_name == "..";
  if (files.empty() && (dirs.empty() || (first_build && only_parent))) return PickCode::NoMatch;

  l.entries = std::move(dirs);
  l.cursor = PickCursor{};
  l.cursor.current = files.empty() ? 0 : static_cast<int>(l.entries.size());
  l.cursor.top = std::max(0, l.cursor.current - kPickRows + 1);
  l.entries.insert(l.entries.end(), std::make_move_iterator(files.begin()),
                   std::make_move_iterator(files.end()));
  return PickCode::Chosen;
}

namespace {

constexpr std::size_t kNamePlaces = 12;

// A name in at most room places: cut to room - 1 characters and the mark.
std::string CutName(std::string_view name, std::size_t room) {
  if (name.size() <= room) return std::string(name);
  return std::string(name.substr(0, room - 1)) + kCutMark;
}

}  // namespace

Text FormatPickEntry(const PickEntry& e) {
  const platform::DosStamp& t = e.stamp;
  const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  const std::string size = e.is_dir ? "<dir>" : std::to_string(e.size);
  const std::string name = CutName(e.shown.view(), kNamePlaces);
  char buf[96];
  std::snprintf(buf, sizeof buf, " %-12s%8s  %2d/%02d/%02d  %2d:%02d%c ", name.c_str(), size.c_str(), t.month,
                t.day, t.year % 100, hour12, t.minute, t.hour < 12 ? 'a' : 'p');
  Text line(buf);
  line.truncate(kEntryWidth);
  return line;
}

Text WholeNameLabel(const PickEntry& e, std::size_t room) {
  if (room < 3) return Text();
  return Text(" " + CutName(e.shown.view(), room - 2) + " ");
}

PickStep ApplyPickKey(PickCursor& c, const std::vector<PickEntry>& entries, int code) {
  const int count = static_cast<int>(entries.size());
  if (code == 0 && !c.extended) {
    c.extended = true;
    return PickStep::None;
  }
  if (c.extended) {
    c.extended = false;
    const bool pair = c.ctrl_q;
    c.ctrl_q = false;
    if (pair) return PickStep::None;  // an extended key completes no pair
    switch (code) {
      case kUp: MoveBy(c, count, -1); break;
      case kDown: MoveBy(c, count, 1); break;
      case kPgUp: Page(c, count, -1); break;
      case kPgDn: Page(c, count, 1); break;
      case kHome: c.current = 0; break;
      case kEnd: c.current = std::max(0, count - 1); break;
      case kLeft:
      case kRight:     // previous or next column: the list has one
      default: break;  // F1: no help is attached
    }
  } else if (c.ctrl_q) {
    c.ctrl_q = false;
    if (code == kCtrlR || code == 'R' || code == 'r') c.current = 0;
    if (code == kCtrlC || code == 'C' || code == 'c') c.current = std::max(0, count - 1);
  } else {
    switch (code) {
      case kEnter: return count > 0 ? PickStep::Choose : PickStep::None;
      case kEsc: return PickStep::Cancel;
      case kCtrlE:
      case kCtrlW: MoveBy(c, count, -1); break;
      case kCtrlX:
      case kCtrlZ: MoveBy(c, count, 1); break;
      case kCtrlR: Page(c, count, -1); break;
      case kCtrlC: Page(c, count, 1); break;
      case kCtrlQ: c.ctrl_q = true; break;
      case kCtrlS:
      case kCtrlD:  // previous or next column: the list has one
        break;
      default:
        if (code > ' ' && code != 127 && count > 0) JumpToInitial(c, entries, static_cast<char>(code));
    }
  }
  KeepVisible(c);
  return PickStep::None;
}

Text PickFile(std::string_view mask, std::string_view form) {
  Text m = UpperCase(mask);
  if (m.empty()) m = Text("*.*");
  const std::string_view last_name = platform::DosLastName(m.view());
  Text dir_part(m.view().substr(0, m.size() - last_name.size()));
  Text last(last_name);

  // A last part without wildcards names a directory to list, or one file;
  // an entry that is neither (a FIFO, a device) is named for what it is.
  // A full name longer than a text holds is not found.
  std::optional<std::string> host_dir;
  if (!platform::HasWildcards(last.view())) {
    auto host = platform::HostPath(m.view());
    struct stat st;
    const bool exists = host && platform::StatHost(*host, st);
    std::optional<Text> result;
    if (exists && S_ISDIR(st.st_mode)) {
      dir_part = m;
      last = Text("*.*");
      host_dir = host;
    } else if (exists && S_ISREG(st.st_mode)) {
      if ((result = ChosenFileName(*host, ""))) return InForm(*result, form);
    } else if (exists) {
      if ((result = FullNameWith(*host, std::string(" is ") + platform::KindOfEntry(st.st_mode))))
        return *result;
    } else {
      auto parent = platform::HostPath(dir_part.view());
      if (host && parent && platform::IsDirectory(*parent) && (result = FullNameWith(*host, kNewFile)))
        return *result;
    }
    if (!host_dir) return ResultText(PickCode::PathNotFound, Text(), form);
  }
  PickList l;
  if (!host_dir) host_dir = platform::HostPath(dir_part.view());
  if (!host_dir) return ResultText(PickCode::PathNotFound, Text(), form);
  l.host_dir = *host_dir;
  l.dir = platform::DosPath(l.host_dir);
  l.file_mask = last;
  Text chosen;
  PickCode code = ReadDirectory(l, true);
  if (code == PickCode::Chosen) code = Pick(l, chosen);
  return ResultText(code, chosen, form);
}

void CmdDir() {
  const int words = lang::ArgCount();
  // The mask is substituted once: a second pass would read the values put
  // into it - a typed path, a short file name with "~1" - as references.
  Text mask = words >= 2 ? vars::SubstitutedArg(2) : Text("*.*");
  Text form("$P");
  if (words >= 3) form = Text("$") + vars::SubstitutedArg(3).view();
  mask.truncate(kArgumentMax);
  form.truncate(kArgumentMax);
  if (!vars::SetText(vars::kFileName, PickFile(mask.view(), form.view()).view()))
    lang::Abort(lang::kFileNameNotStored);
}

}  // namespace io
