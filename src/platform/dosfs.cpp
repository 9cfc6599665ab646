// DOS names on the host file system.
#include "platform/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/cp437.h"
#include "platform/process.h"

namespace platform {

DriveTable g_drives;

namespace {

int DriveLetterIndex(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  return -1;
}

// Calls fn with each non-empty part of s between the separator characters.
template <typename Fn>
void ForEachPart(std::string_view s, std::string_view separators, Fn fn) {
  std::size_t i = 0;
  while (i < s.size()) {
    // One separator is looked for as a character (find_first_of would test
    // each byte of s against the set in a call of its own).
    std::size_t end = separators.size() == 1 ? s.find(separators[0], i) : s.find_first_of(separators, i);
    if (end == std::string_view::npos) end = s.size();
    if (end > i) fn(s.substr(i, end - i));
    i = end + 1;
  }
}

bool HasDrive(std::string_view s) { return s.size() >= 2 && s[1] == ':' && DriveLetterIndex(s[0]) >= 0; }

std::string ParentOf(const std::string& path, const std::string& root) {
  if (path.size() <= root.size()) return root;
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash < root.size()) return root;
  std::string p = path.substr(0, slash);
  if (p.size() < root.size() || p.empty()) return root;
  return p;
}

// A component without the dots it ends in ("README." is README), unless
// it is all dots.
std::string_view WithoutTrailingDots(std::string_view comp) {
  std::size_t end = comp.find_last_not_of('.');
  return end == std::string_view::npos ? comp : comp.substr(0, end + 1);
}

constexpr std::size_t kEntriesPerLook = 1024;

// The entry of dir that matches the component: exact first, then ignoring
// case; as written when none does, or when the caller asks for the spelling
// as written.
std::string ResolveComponent(const std::string& dir, std::string_view comp, bool as_written = false) {
  std::string exact = HostName(comp);
  if (as_written) return exact;
  struct stat st;
  if (LstatHost(JoinHost(dir, exact), st)) return exact;
  Text want = UpperCase(comp);
  std::string best;
  if (DIR* d = OpenHostDir(dir.empty() ? "/" : dir)) {
    std::size_t seen = 0;
    while (dirent* e = readdir(d)) {
      // A huge directory takes a while: a stop request is looked at once a block.
      if (++seen % kEntriesPerLook == 0) PollExitSignal();
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      if (UpperCase(Cp437Name(n)) == want && (best.empty() || n < best)) best = n;
    }
    closedir(d);
  }
  return best.empty() ? exact : best;
}

std::string NormalRoot(std::string r) {
  char buf[4096];
  if (realpath(r.c_str(), buf)) r = buf;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

bool Under(std::string_view path, std::string_view root) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root ||
         (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// The drive whose root holds the host path (the deepest root wins), or -1.
int DriveHolding(std::string_view path) {
  int best = -1;
  for (int d = 0; d < 26; ++d) {
    if (g_drives.root[d].empty() || !Under(path, g_drives.root[d])) continue;
    if (best < 0 || g_drives.root[d].size() > g_drives.root[best].size()) best = d;
  }
  return best;
}

// ---- Resolution beneath a drive's root --------------------------------------

constexpr int kMaxLinks = 40;  // links followed in one path, as the kernel allows

std::deque<std::string> SplitHost(std::string_view path) {
  std::deque<std::string> parts;
  ForEachPart(path, "/", [&](std::string_view p) {
    if (p != ".") parts.emplace_back(p);
  });
  return parts;
}

// A directory descriptor and the last component of a path in it; an empty
// name stands for the directory itself.
struct Beneath {
  int dir = -1;
  std::string name;
  Beneath() = default;
  Beneath(const Beneath&) = delete;
  Beneath& operator=(const Beneath&) = delete;
  ~Beneath() {
    if (dir >= 0) close(dir);
  }
  const char* at() const { return name.empty() ? "." : name.c_str(); }
};

// Resolves a host path beneath the root of the drive that holds it. The
// walk opens each directory with O_PATH and O_NOFOLLOW from the one before
// it, starting at the root, so the kernel never follows a link itself: a
// link met on the way (and the last component's, when follow is set) is
// read and its target walked in turn, and one that climbs above the root
// or names a host path outside it fails with ENOENT. The last component
// need not exist (a file about to be made). False with errno set.
bool ResolveBeneath(const std::string& host, bool follow, Beneath& out) {
  int drive = DriveHolding(host);
  if (drive < 0 || host.find('\0') != std::string::npos) {
    errno = ENOENT;
    return false;
  }
  const std::string& root = g_drives.root[drive];
  std::vector<int> dirs;  // dirs[0] is the root; each next one is inside the one before
  auto release = [&dirs](std::size_t keep) {
    while (dirs.size() > keep) {
      close(dirs.back());
      dirs.pop_back();
    }
  };
  int root_fd = fcntl(g_drives.root_fd[drive], F_DUPFD_CLOEXEC, 0);
  if (root_fd < 0) return false;
  dirs.push_back(root_fd);
  std::deque<std::string> parts = SplitHost(std::string_view(host).substr(root == "/" ? 0 : root.size()));
  int links = 0;
  auto fail = [&](int err) {
    release(0);
    errno = err;
    return false;
  };
  while (!parts.empty()) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    if (part == "..") {
      if (dirs.size() == 1) return fail(ENOENT);
      release(dirs.size() - 1);
      continue;
    }
    const bool last = parts.empty();
    int fd = openat(dirs.back(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
      int err = errno;
      if (fd >= 0) close(fd);
      if (!last || err != ENOENT) return fail(err);
      st.st_mode = 0;  // a last component that does not exist yet
    }
    if (S_ISLNK(st.st_mode) && (!last || follow)) {
      char target[4096];
      ssize_t n = readlinkat(fd, "", target, sizeof target - 1);
      close(fd);
      if (n <= 0 || ++links > kMaxLinks) return fail(n <= 0 ? EIO : ELOOP);
      std::string t(target, static_cast<std::size_t>(n));
      if (t[0] == '/') {
        // An absolute link may name a place inside the root by its host path.
        if (!Under(t, root)) return fail(ENOENT);
        release(1);
        t = root == "/" ? t : t.substr(root.size());
      }
      std::deque<std::string> more = SplitHost(t);
      parts.insert(parts.begin(), more.begin(), more.end());
      continue;
    }
    if (last) {
      if (fd >= 0) close(fd);
      out.dir = dirs.back();
      dirs.pop_back();
      out.name = part;
      release(0);
      return true;
    }
    if (!S_ISDIR(st.st_mode)) {
      close(fd);
      return fail(ENOTDIR);
    }
    dirs.push_back(fd);
  }
  // The path names a directory that the walk stands in.
  out.dir = dirs.back();
  dirs.pop_back();
  out.name.clear();
  release(0);
  return true;
}

}  // namespace

int OpenHost(const std::string& host, int flags, mode_t mode) {
  if (!g_drives.confined) return open(host.c_str(), flags | O_CLOEXEC, mode);
  Beneath b;
  if (!ResolveBeneath(host, true, b)) return -1;
  return openat(b.dir, b.at(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
}

bool StatHost(const std::string& host, struct stat& st) {
  if (!g_drives.confined) return stat(host.c_str(), &st) == 0;
  Beneath b;
  if (!ResolveBeneath(host, true, b) || fstatat(b.dir, b.at(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    errno = ENOENT;  // a link put there since the walk
    return false;
  }
  return true;
}

bool LstatHost(const std::string& host, struct stat& st) {
  if (!g_drives.confined) return lstat(host.c_str(), &st) == 0;
  Beneath b;
  return ResolveBeneath(host, false, b) && fstatat(b.dir, b.at(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

DIR* OpenHostDir(const std::string& host) {
  if (!g_drives.confined) return opendir(host.c_str());
  int fd = OpenHost(host, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return nullptr;
  DIR* d = fdopendir(fd);
  if (!d) close(fd);
  return d;
}

bool MakeHostDir(const std::string& host) {
  ++g_process.file_writes;
  if (!g_drives.confined) return mkdir(host.c_str(), 0777) == 0;
  Beneath b;
  return ResolveBeneath(host, false, b) && mkdirat(b.dir, b.at(), 0777) == 0;
}

bool RemoveHostDir(const std::string& host) {
  ++g_process.file_writes;
  if (!g_drives.confined) return rmdir(host.c_str()) == 0;
  Beneath b;
  return ResolveBeneath(host, false, b) && unlinkat(b.dir, b.at(), AT_REMOVEDIR) == 0;
}

bool UnlinkHost(const std::string& host) {
  ++g_process.file_writes;
  if (!g_drives.confined) return unlink(host.c_str()) == 0;
  Beneath b;
  return ResolveBeneath(host, false, b) && unlinkat(b.dir, b.at(), 0) == 0;
}

namespace {

#ifdef __EMSCRIPTEN__
// The web build's C library renames only with renameat: the form that does
// not replace is refused, so the check below stands in for it.
constexpr unsigned RENAME_NOREPLACE = 1;
int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  if (flags != 0) {
    errno = EINVAL;
    return -1;
  }
  return renameat(from_dir, from, to_dir, to);
}
#endif

bool RenameWith(const std::string& from, const std::string& to, unsigned flags) {
  ++g_process.file_writes;
  if (!g_drives.confined) return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0;
  Beneath a, b;
  return ResolveBeneath(from, false, a) && ResolveBeneath(to, false, b) &&
         renameat2(a.dir, a.at(), b.dir, b.at(), flags) == 0;
}

}  // namespace

bool RenameHostNoReplace(const std::string& from, const std::string& to) {
  if (RenameWith(from, to, RENAME_NOREPLACE)) return true;
  // File systems without the no-replace form: check, then rename.
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st;
  return !LstatHost(to, st) && RenameWith(from, to, 0);
}

bool RenameHost(const std::string& from, const std::string& to) { return RenameWith(from, to, 0); }

bool ChangeHostDir(const std::string& host) {
  if (!g_drives.confined) return chdir(host.c_str()) == 0;
  int fd = OpenHost(host, O_PATH | O_DIRECTORY);
  if (fd < 0) return false;
  bool ok = fchdir(fd) == 0;
  close(fd);
  return ok;
}

bool CanEnterHostDir(const std::string& host) {
  if (!g_drives.confined) return access(host.c_str(), X_OK) == 0;
  Beneath b;
  return ResolveBeneath(host, true, b) && faccessat(b.dir, b.at(), X_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

namespace {

// The directory of a host path (open for use as a directory descriptor)
// and the path's last name in it, the last name's link not followed.
int OpenParentHost(const std::string& host, std::string& name) {
  if (g_drives.confined) {
    Beneath b;
    if (!ResolveBeneath(host, false, b)) return -1;
    if (b.name.empty()) {
      errno = EISDIR;
      return -1;
    }
    name = b.name;
    const int dir = b.dir;
    b.dir = -1;
    return dir;
  }
  const std::size_t slash = host.rfind('/');
  name = slash == std::string::npos ? host : host.substr(slash + 1);
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
  if (name.empty() || name == "." || name == "..") {
    errno = EISDIR;
    return -1;
  }
  return open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// A name of its own for a new file in a directory: short, whatever the
// length of the name it will replace.
std::string ShortTempName() {
  static unsigned made = 0;
  return ".vano-" + std::to_string(getpid()) + "-" + std::to_string(++made);
}

// The access list (POSIX ACL) of a file, as the system stores it.
constexpr char kAccessList[] = "system.posix_acl_access";

// The access list of fd's file into acl, empty for none; false when it
// cannot be told. An O_PATH descriptor is read through /proc.
bool ReadAccessList(int fd, std::string& acl) {
  auto get = [fd](void* buf, std::size_t size) {
    ssize_t n = fgetxattr(fd, kAccessList, buf, size);
    if (n < 0 && errno == EBADF)
      n = getxattr(("/proc/self/fd/" + std::to_string(fd)).c_str(), kAccessList, buf, size);
    return n;
  };
  acl.clear();
  for (int tries = 0; tries < 3; ++tries) {
    ssize_t n = get(nullptr, 0);
    if (n >= 0) {
      acl.resize(static_cast<std::size_t>(n));
      n = get(acl.data(), acl.size());
    }
    if (n >= 0) {
      acl.resize(static_cast<std::size_t>(n));
      return true;
    }
    if (errno != ERANGE) break;  // it grew between the two calls
  }
  acl.clear();
  return errno == ENODATA || errno == EOPNOTSUPP;
}

// Owner, group, permission bits and access list as the original has them
// (like is its status, original a descriptor of it or -1), where the
// process may set them. The owner is set first (it clears the set-user-ID
// bits); a bit that would reach people the original does not reach is
// left out. An access list holds entries that the permission bits do not
// show (a named user or group let in, or kept out, the owning group shut
// out behind the mask): it is copied, and an access list the directory
// handed the new file is removed; where the original's cannot be told or
// kept (its owner or group is not kept, the file system refuses it), only
// the owner keeps access.
// A copy is the running user's instead, as any file it makes: it keeps
// the permission bits but no set-user-ID, set-group-ID or sticky bit and
// no access list (one the original has leaves only the owner access), so
// that copying another user's file never hands that user the copy, nor
// makes a program that runs as the copier.
void TakeOwnerAndMode(int fd, const struct stat& like, int original, NewOwner owner) {
  const bool copy = owner == NewOwner::Copier;
  if (!copy && fchown(fd, like.st_uid, like.st_gid) != 0) (void)fchown(fd, static_cast<uid_t>(-1), like.st_gid);
  mode_t mode = like.st_mode & (copy ? 0777 : 07777);
  struct stat now;
  if (fstat(fd, &now) != 0) return;  // it keeps no permission bits at all
  if (now.st_uid != like.st_uid) mode &= ~S_ISUID;
  if (!copy && now.st_gid != like.st_gid)
    mode = (mode & ~(S_ISGID | S_IRWXG)) | (mode & S_IRWXG & ((mode & S_IRWXO) << 3));
  constexpr mode_t kOwnerOnly = ~(S_ISGID | S_IRWXG | S_IRWXO);
  std::string acl;
  const bool known = original >= 0 && ReadAccessList(original, acl);
  if (copy) {
    if (!known || !acl.empty()) mode &= kOwnerOnly;
    if (fremovexattr(fd, kAccessList) != 0 && errno != ENODATA && errno != EOPNOTSUPP) mode &= kOwnerOnly;
    fchmod(fd, mode);
    return;
  }
  const bool kept = now.st_uid == like.st_uid && now.st_gid == like.st_gid;
  if (!known || (!acl.empty() && !kept)) mode &= kOwnerOnly;
  if (fremovexattr(fd, kAccessList) != 0 && errno != ENODATA && errno != EOPNOTSUPP) mode &= kOwnerOnly;
  fchmod(fd, mode);
  if (known && kept && !acl.empty() && fsetxattr(fd, kAccessList, acl.data(), acl.size(), 0) != 0)
    fchmod(fd, mode & kOwnerOnly);
}

void ReleaseReplacement(Replacement& r) {
  if (r.dir >= 0) close(r.dir);
  r = Replacement{};
}

}  // namespace

int CreateReplacement(const std::string& host, const struct stat& like, int original, Replacement& r,
                      NewOwner owner) {
  ReleaseReplacement(r);
  r.dir = OpenParentHost(host, r.name);
  if (r.dir < 0) return -1;
  constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
  // An unnamed file is linked at the commit through /proc/self/fd; without
  // it only a privileged process could link one.
  static const bool can_link = access("/proc/self/fd", X_OK) == 0;
  int fd = -1;
  errno = EOPNOTSUPP;
  if (can_link) fd = openat(r.dir, ".", O_TMPFILE | kFlags, 0);
  // File systems without unnamed files: a short name of its own.
  for (int tries = 0;
       fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == EEXIST) && tries < 100;
       ++tries) {
    r.temp = ShortTempName();
    fd = openat(r.dir, r.temp.c_str(), kFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0);
  }
  if (fd < 0) {
    const int err = errno;
    r.temp.clear();
    ReleaseReplacement(r);
    errno = err;
    return -1;
  }
  // The file replaced is the original when none is given: opened to read
  // its access list (by its path through /proc where it cannot be read).
  int own = -1;
  if (original < 0) {
    constexpr int kLook = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    own = openat(r.dir, r.name.c_str(), O_RDONLY | O_NONBLOCK | kLook);
    if (own < 0) own = openat(r.dir, r.name.c_str(), O_PATH | kLook);
  }
  TakeOwnerAndMode(fd, like, original >= 0 ? original : own, owner);
  if (own >= 0) close(own);
  return fd;
}

bool CommitReplacement(Replacement& r, int fd) {
  // An unnamed file gets a short name first (a link cannot replace a
  // name), then takes the place of the file in one rename.
  for (int tries = 0; r.temp.empty() && tries < 100; ++tries) {
    const std::string temp = ShortTempName();
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), r.dir, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
      r.temp = temp;
    else if (errno != EEXIST)
      break;
  }
  ++g_process.file_writes;
  bool ok = !r.temp.empty() && renameat(r.dir, r.temp.c_str(), r.dir, r.name.c_str()) == 0;
  const int err = errno;
  if (!ok) DropReplacement(r);
  ReleaseReplacement(r);
  errno = err;
  return ok;
}

void DropReplacement(Replacement& r) {
  if (r.dir >= 0 && !r.temp.empty()) unlinkat(r.dir, r.temp.c_str(), 0);
  ReleaseReplacement(r);
}

std::string JoinHost(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string HostName(std::string_view cp437_name) {
  std::string out;
  for (char c : cp437_name) {
    auto b = static_cast<std::uint8_t>(c);
    if (b < 128)
      out.push_back(c);
    else
      AppendUtf8(out, kGlyph[b]);
  }
  return out;
}

std::string Cp437Name(std::string_view host_name) { return Utf8ToCp437(host_name); }

const char* KindOfEntry(mode_t mode) {
  if (S_ISREG(mode)) return "a file";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a symbolic link";
}

bool InitDrives(std::string& error) {
  for (int fd : g_drives.root_fd)
    if (fd >= 0) close(fd);
  g_drives = DriveTable{};
  const char* map = std::getenv("VANO_DRIVES");
  if (map && *map) {
    bool ok = true;
    ForEachPart(map, ";", [&](std::string_view item) {
      if (!ok) return;
      if (item.size() < 3 || item[1] != '=' || DriveLetterIndex(item[0]) < 0 || item[2] != '/') {
        error = "VANO_DRIVES: expected LETTER=/host/dir, got \"" + std::string(item) + "\"";
        ok = false;
        return;
      }
      const std::string root = NormalRoot(std::string(item.substr(2)));
      // A root that is not there would leave the drive empty and its
      // scripts "not found": the mapping is refused instead.
      const int fd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      std::string problem;
      if (fd < 0) {
        const int err = errno;
        struct stat st;
        if (stat(root.c_str(), &st) != 0)
          problem = errno == ENOENT || errno == ENOTDIR
                        ? "does not exist"
                        : std::string("cannot be reached: ") + std::strerror(errno);
        else if (!S_ISDIR(st.st_mode))
          problem = std::string("is ") + KindOfEntry(st.st_mode) + ", not a directory";
        else
          problem = std::string("cannot be reached: ") + std::strerror(err);
      }
      if (!problem.empty()) {
        error = "VANO_DRIVES: the root " + root + " of " + std::string(item.substr(0, 1)) + ": " + problem;
        ok = false;
        return;
      }
      const int drive = DriveLetterIndex(item[0]);
      if (g_drives.root_fd[drive] >= 0) close(g_drives.root_fd[drive]);  // a letter mapped twice
      g_drives.root_fd[drive] = fd;
      g_drives.root[drive] = root;
    });
    if (!ok) return false;
    g_drives.confined = true;
  } else {
    g_drives.root[2] = "/";
  }
  for (int d = 0; d < 26; ++d) g_drives.cwd[d] = g_drives.root[d];

  // The current drive is the one that holds the host's current directory
  // (the deepest root wins); without one, the first drive at its root.
  char buf[4096];
  std::string here = getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
  int best = DriveHolding(here);
  if (best >= 0) {
    g_drives.current = best;
    g_drives.cwd[best] = here;
  } else {
    for (int d = 0; d < 26; ++d)
      if (!g_drives.root[d].empty()) {
        g_drives.current = d;
        break;
      }
  }
  return true;
}

bool DriveExists(int drive) { return drive >= 0 && drive < 26 && !g_drives.root[drive].empty(); }

int CurrentDrive() { return g_drives.current; }

bool ChangeDrive(int drive) {
  if (!DriveExists(drive)) return false;
  std::string& cwd = g_drives.cwd[drive];
  if (!ChangeHostDir(cwd)) {
    cwd = g_drives.root[drive];
    if (!ChangeHostDir(cwd)) return false;
  }
  g_drives.current = drive;
  return true;
}

std::string_view CutAtNul(std::string_view name) { return name.substr(0, name.find('\0')); }

bool HasDriveLetter(std::string_view dos_name) { return HasDrive(CutAtNul(dos_name)); }

std::string_view DosLastName(std::string_view dos_name) {
  const std::size_t sep = dos_name.find_last_of("\\/");
  if (sep != std::string_view::npos) return dos_name.substr(sep + 1);
  return HasDrive(dos_name) ? dos_name.substr(2) : dos_name;
}

int DriveOf(std::string_view dos_name) {
  dos_name = CutAtNul(dos_name);
  return HasDrive(dos_name) ? DriveLetterIndex(dos_name[0]) : g_drives.current;
}

std::string HostEntry(const std::string& dir, std::string_view cp437_name) {
  return JoinHost(dir, ResolveComponent(dir, cp437_name));
}

std::optional<std::string> HostPath(std::string_view name, NameCase last_name) {
  name = CutAtNul(name);
  int drive = DriveOf(name);
  if (!DriveExists(drive)) return std::nullopt;
  if (HasDrive(name)) name.remove_prefix(2);
  const std::string& root = g_drives.root[drive];
  std::string path = root;
  if (name.empty() || (name[0] != '\\' && name[0] != '/')) path = g_drives.cwd[drive];
  const std::size_t last = name.find_last_not_of("\\/");
  ForEachPart(name, "\\/", [&](std::string_view comp) {
    const bool is_last = comp.data() + comp.size() == name.data() + last + 1;
    if (comp == "..")
      path = ParentOf(path, root);
    else if (comp != ".")
      path = JoinHost(
          path, ResolveComponent(path, WithoutTrailingDots(comp), is_last && last_name == NameCase::AsWritten));
  });
  return path;
}

namespace {

// The DOS form of a host path, and whether it is whole: built in the text
// itself, what passes 255 characters is cut as it is appended.
Text DosPathOf(std::string_view host, bool& whole) {
  whole = false;
  int best = DriveHolding(host);
  if (best < 0) return Text();
  const std::string& root = g_drives.root[best];
  std::string_view rest = root == "/" ? host.substr(1) : host.substr(std::min(host.size(), root.size() + 1));
  Text out;
  out.push_back(static_cast<char>('A' + best));
  out += ":\\";
  std::size_t length = out.size();
  bool first = true;
  ForEachPart(rest, "/", [&](std::string_view comp) {
    if (!first) out += "\\";
    const Text name = UpperCase(Cp437Name(comp));
    out += name.view();
    length += name.size() + (first ? 0 : 1);
    first = false;
  });
  whole = length <= kTextMax;
  return out;
}

}  // namespace

Text DosPath(std::string_view host) {
  bool whole;
  return DosPathOf(host, whole);
}

std::optional<Text> WholeDosPath(std::string_view host) {
  bool whole;
  Text t = DosPathOf(host, whole);
  if (!whole) return std::nullopt;
  return t;
}

Text FullPathName(std::string_view dos_name) {
  auto host = HostPath(dos_name);
  if (!host) return Text();
  return DosPath(*host);
}

Text CurrentDirectory() {
  const std::string& cwd = g_drives.cwd[g_drives.current];
  if (!IsDirectory(cwd)) return Text();
  return WholeDosPath(cwd).value_or(Text());
}

const std::string& CurrentHostDirectory() { return g_drives.cwd[g_drives.current]; }

bool ChangeDirectory(std::string_view dos_name) {
  int drive = DriveOf(dos_name);
  auto host = HostPath(dos_name);
  if (!host || !IsDirectory(*host)) return false;
  // The host's own current directory follows the current drive's, so that
  // a directory that cannot be entered is refused here and not later.
  if (drive == g_drives.current ? !ChangeHostDir(*host) : !CanEnterHostDir(*host)) return false;
  g_drives.cwd[drive] = *host;
  return true;
}

bool ChangeToHostDirectory(const std::string& host) {
  const int drive = DriveHolding(host);
  if (drive < 0 || !IsDirectory(host) || !ChangeDrive(drive) || !ChangeHostDir(host)) return false;
  g_drives.cwd[drive] = host;
  return true;
}

bool IsDriveRootOrCurrent(const std::string& host_path) {
  // Compared as files, not as texts: a path through a symbolic link names
  // the same directory.
  struct stat target;
  if (!StatHost(host_path, target)) return false;
  auto same = [&target](const std::string& p) {
    struct stat st;
    return !p.empty() && StatHost(p, st) && st.st_dev == target.st_dev && st.st_ino == target.st_ino;
  };
  for (int d = 0; d < 26; ++d)
    if (same(g_drives.root[d]) || same(g_drives.cwd[d])) return true;
  return false;
}

bool IsRegularFile(const std::string& p) {
  struct stat st;
  return StatHost(p, st) && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& p) {
  struct stat st;
  return StatHost(p, st) && S_ISDIR(st.st_mode);
}

bool IsReadOnly(const std::string& p) {
  struct stat st;
  return StatHost(p, st) && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

int OpenForReading(const std::string& p) {
  if (!IsRegularFile(p)) return -1;
  return OpenHost(p, O_RDONLY | O_NOCTTY | O_NONBLOCK);
}

std::int64_t FreeBytes(int drive) {
  if (!DriveExists(drive)) return -1;
  struct statvfs fs;
  const int root = g_drives.root_fd[drive];  // the drive found at the start, when confined
  if ((root >= 0 ? fstatvfs(root, &fs) : statvfs(g_drives.root[drive].c_str(), &fs)) != 0) return -1;
  // Capped where a number stops holding whole bytes exactly (2^53, 8 PiB).
  constexpr std::uint64_t kMax = std::uint64_t{1} << 53;
  std::uint64_t blocks = fs.f_bavail, size = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  if (size && blocks > kMax / size) return kMax;
  return static_cast<std::int64_t>(std::min<std::uint64_t>(blocks * size, kMax));
}

DosStamp StampOf(std::time_t modified) {
  std::tm tm{};
  localtime_r(&modified, &tm);
  return {std::max(tm.tm_year + 1900, 1980), tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
          std::min(tm.tm_sec, 59) / 2 * 2};
}

std::string DosSearchPath(std::string_view list) {
  std::string out;
  ForEachPart(list, ":", [&](std::string_view part) {
    std::string dir(part);
    if (dir[0] != '/') {
      char buf[4096];
      if (!getcwd(buf, sizeof buf)) return;
      dir = JoinHost(buf, dir);
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    Text d = DosPath(dir);
    if (d.empty()) return;
    if (!out.empty()) out += ";";
    out += d.view();
  });
  return out;
}

std::string HostSearchPath(std::string_view list) {
  std::string out;
  ForEachPart(list, ";", [&](std::string_view part) {
    std::optional<std::string> dir = HostPath(part);
    if (!dir) return;
    if (!out.empty()) out += ":";
    out += *dir;
  });
  return out;
}

bool OutsideDrives(const std::string& host_path) {
  if (!g_drives.confined) return true;
  char buf[4096];
  if (!realpath(host_path.c_str(), buf)) return false;
  std::string real(buf);
  if (DriveHolding(real) >= 0) return false;
  // A drive's directory may be mounted a second time elsewhere: no
  // directory on the way up may be a drive's root by its inode either.
  std::vector<std::pair<dev_t, ino_t>> roots;
  for (int fd : g_drives.root_fd) {
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0) roots.emplace_back(st.st_dev, st.st_ino);
  }
  for (;;) {
    struct stat st;
    if (stat(real.c_str(), &st) != 0) return false;
    if (std::find(roots.begin(), roots.end(), std::pair(st.st_dev, st.st_ino)) != roots.end()) return false;
    if (real == "/") return true;
    const std::size_t slash = real.rfind('/');
    real.resize(slash == 0 ? 1 : slash);
  }
}

std::string SearchPathOutsideDrives(std::string_view list) {
  if (!g_drives.confined) return std::string(list);
  std::string out;
  ForEachPart(list, ":", [&](std::string_view part) {
    const std::string dir(part);
    if (dir[0] != '/' || !OutsideDrives(dir)) return;
    if (!out.empty()) out += ":";
    out += dir;
  });
  return out;
}

}  // namespace platform
