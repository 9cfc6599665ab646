// "/SEARCH" throughput: the channel search over a large cached text file,
// against grep -F -i -c over the same file.
//
//   search_bench [FILE [MEGABYTES]]
//
// The file (default /tmp/vano_search_bench.txt, 256 MB) is made once as
// lines of words and read through once so that both runs find it cached.
// The text searched for does not occur, so every byte is scanned.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "io/file_search.h"

// Times a search that must read a whole file, once through io::FindInFile and once by running grep
// as a child process. main first makes sure the file exists at the wanted size and reads it
// through, and only then starts timing. For each search text it takes the best of several runs
// with case folding, without it, and with grep, then divides the file size by each time to print a
// rate.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

void MakeFile(const std::string& path, std::int64_t bytes) {
  // A file of exactly the wanted size is taken as it is, whatever it holds; any other size is
  // written anew.
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && st.st_size == bytes) return;
  static const char* kWords[] = {"device",    "files",   "buffers", "shell", "path", "set", "himem",  "emm386",
                                 "lastdrive", "country", "stacks",  "dos",   "high", "umb", "prompt", "echo"};
  // The fixed seed gives the same text for a given size, so figures from separate runs compare.
  std::mt19937 rng(42);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::string line;
  std::int64_t written = 0;
  while (written < bytes) {
    line.clear();
    int words = 3 + static_cast<int>(rng() % 10);
    for (int w = 0; w < words; ++w) {
      // About one separator in three is "=", so "lastdrive=" does occur and a search for
      // "lastdrive=z" meets near matches.
      if (w) line += (rng() % 3 == 0) ? "=" : " ";
      std::string word = kWords[rng() % 16];
      if (rng() % 4 == 0)
        for (char& c : word) c = static_cast<char>(c - 'a' + 'A');
      line += word;
    }
    line += "\r\n";
    // The last line is cut to the bytes left, so the file ends at exactly the size that the check
    // at the top looks for next time.
    std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(line.size(), bytes - written));
    std::fwrite(line.data(), 1, n, f);
    written += static_cast<std::int64_t>(n);
  }
  std::fclose(f);
}

void ReadThrough(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  std::vector<char> buf(1 << 20);
  while (read(fd, buf.data(), buf.size()) > 0) {
  }
  close(fd);
}

double SearchSeconds(const std::string& path, const char* text, bool fold) {
  int fd = open(path.c_str(), O_RDONLY);
  // The clock starts after the open, so only the search is timed.
  auto t0 = Clock::now();
  std::int64_t at = io::FindInFile(fd, 0, text, fold);
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  close(fd);
  if (at >= 0) std::printf("  (unexpected: found at %lld)\n", static_cast<long long>(at));
  return s;
}

double GrepSeconds(const std::string& path, const char* text) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output goes to /dev/null, which keeps grep's count out of the table.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string p = path;
  char* argv[] = {const_cast<char*>("grep"),
                  const_cast<char*>("-F"),
                  const_cast<char*>("-i"),
                  const_cast<char*>("-c"),
                  const_cast<char*>(text),
                  p.data(),
                  nullptr};
  // Unlike the search's time, this one includes starting the process and waiting for its exit.
  auto t0 = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, environ) != 0) return -1;
  int status;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

template <typename F>
double Best(F run) {
  // Starts above any expected time, so the first run replaces it; the minimum is the run least
  // disturbed by other work.
  double best = 1e9;
  for (int i = 0; i < 5; ++i) best = std::min(best, run());
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : "/tmp/vano_search_bench.txt";
  std::int64_t mb = argc > 2 ? std::atoll(argv[2]) : 256;
  // The shift turns megabytes into bytes: 256 becomes 268435456.
  MakeFile(path, mb << 20);
  ReadThrough(path);
  const double size = static_cast<double>(mb);
  for (const char* text : {"#", "qz", "lastdrive=z", "emm386 noems ram"}) {
    double folded = Best([&] { return SearchSeconds(path, text, true); });
    double exact = Best([&] { return SearchSeconds(path, text, false); });
    double grep = Best([&] { return GrepSeconds(path, text); });
    // A rate is megabytes over seconds: 256 MB in 0.125 s prints 2048 MB/s.
    std::printf("%-18s  search %7.0f MB/s  ASIS %7.0f MB/s  grep -F -i -c %7.0f MB/s\n", text, size / folded,
                size / exact, size / grep);
  }
  return 0;
}
