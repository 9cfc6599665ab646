/*
 * Walks from a starting script through the calls it can resolve, checking each script on its own
 * and keeping an outline of its calls, labels and argument reads. Judgements that depend on other
 * scripts wait for a second pass, since only the finished walk has gathered all the labels and the
 * most arguments passed. The caller's set of real paths carries over between walks, so a script
 * reported once is not reported again.
 */
#include "check/tree.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "check/finder.h"
#include "platform/cp437.h"

namespace check {

namespace {

struct Script {
  std::string path;
  std::string real;  // the real path: one script under two names is one
  std::vector<Finding> findings;
  Outline outline;
  bool report = true;     // not reported before
  int most_passed = -1;   // the most arguments a call found passes it; -1: none found
  std::string passed_at;  // FILE:LINE of such a call
};

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string out(real);
  std::free(real);
  return out;
}

// Binary data yields one finding and leaves the outline empty, so the walk follows no calls from
// such a file.
void Check(Script& s, const std::vector<Text>& lines, ScriptSearch& search) {
  if (int at = BinaryLine(lines)) {
    s.findings.push_back(
        {at, 1, Severity::Error, "this is no script: the file holds binary data (a NUL byte)", "binary-file"});
    return;
  }
  s.findings = CheckScript(
      lines, platform::Utf8ToCp437(BaseName(s.path)),
      [&search](std::string_view name) { return MayFindScript(search, name); }, &s.outline);
}

std::string Utf8(std::string_view s) { return platform::Cp437ToUtf8(s); }

// A jump to a label that only another script of the tree has.
void LabelsElsewhere(Script& s, const std::vector<Script>& tree) {
  for (const MissingLabel& m : s.outline.missing) {
    auto other = std::find_if(tree.begin(), tree.end(), [&](const Script& t) {
      // Compares addresses, so s must be an element of tree itself, not a copy.
      return &t != &s &&
             std::find(t.outline.labels.begin(), t.outline.labels.end(), m.label) != t.outline.labels.end();
    });
    if (other == tree.end()) continue;
    for (Finding& f : s.findings) {
      // The outline holds no link to the finding, so place and code together pick the one to
      // rewrite; its severity stays.
      if (f.line != m.line || f.column != m.column || f.code != "unknown-label") continue;
      f.code = "label-in-other-script";
      f.message = "no label " + Utf8(m.label.view()) + " in this script, only in " + other->path +
                  ", whose labels a jump from here never reaches: each script has its own labels" +
                  (f.severity == Severity::Warning ? " (abort 5 if it is taken)" : " (abort 5)");
      break;
    }
  }
}

// The script's reads of its own arguments that no call found passes.
void ArgumentsPassed(Script& s) {
  std::set<std::string> reported;
  for (const ArgumentRead& r : s.outline.argument_reads) {
    const int most = s.most_passed;
    // With at most 2 arguments passed, reads of 1, 2 and the count variable are fine, while 3 is
    // reported, once per name.
    if ((r.number == 0 ? most > 0 : r.number <= most) || !reported.insert(r.name.str()).second) continue;
    const std::string name = Utf8(r.name.view());
    const std::string where = " (the most is " + std::to_string(most) + ", " + s.passed_at + ")";
    std::string message = "%" + name;
    if (r.number == 0) {
      message += " is read but never set: no call of this script found passes arguments";
      message += where;
      message += ", and without them there is no ";
      message += name;
    } else {
      message += " is read but never passed: no call of this script found passes ";
      message += std::to_string(r.number);
      message += r.number == 1 ? " argument" : " arguments";
      message += where;
      message += ", so it reads as empty";
    }
    s.findings.push_back({r.line, r.column, Severity::Warning, std::move(message), "unpassed-argument"});
  }
}

}  // namespace

int BinaryLine(const std::vector<Text>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].view().find('\0') != std::string_view::npos) return static_cast<int>(i + 1);
  return 0;
}

std::vector<FileFindings> CheckCallTree(const std::string& path, const std::vector<Text>& lines,
                                        std::set<std::string>& done) {
  ScriptSearch search{DirectoryOf(path), {}};
  std::vector<Script> tree(1);
  tree[0].path = path;
  tree[0].real = path == "-" ? path : RealPath(path);
  if (done.count(tree[0].real)) return {};
  Check(tree[0], lines, search);
  bool computed_calls = false;
  // Breadth first: each script once, however many calls reach it.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    // A computed name could reach any script with any number of arguments, so one such call
    // anywhere in the tree turns off the unpassed-argument check.
    computed_calls |= tree[i].outline.computed_calls;
    const std::vector<ScriptCall> calls = tree[i].outline.calls;  // the tree grows below
    for (const ScriptCall& call : calls) {
      const std::string found = FindCalledScript(search, call.name.view());
      if (found.empty()) continue;
      const std::string real = RealPath(found);
      auto it = std::find_if(tree.begin(), tree.end(), [&real](const Script& t) { return t.real == real; });
      // For a script not yet in the tree this equals the old size, which is the index push_back
      // gives it below.
      std::size_t at = static_cast<std::size_t>(it - tree.begin());
      if (it == tree.end()) {
        std::vector<Text> called;
        std::string error;
        if (!ReadScript(found, called, error)) continue;
        Script next;
        next.path = found;
        next.real = real;
        // A script already reported is still checked and walked, since its labels and calls count
        // for the others.
        next.report = !done.count(real);
        Check(next, called, search);
        tree.push_back(std::move(next));
      }
      Script& callee = tree[at];
      // Strictly greater, so the first call with the most is kept: after calls with 1, 3 and 3
      // arguments, passed_at names the second.
      if (call.arguments > callee.most_passed) {
        callee.most_passed = call.arguments;
        callee.passed_at = tree[i].path + ":" + std::to_string(call.line);
      }
    }
  }
  std::vector<FileFindings> out;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    Script& s = tree[i];
    if (!s.report) continue;
    done.insert(s.real);
    LabelsElsewhere(s, tree);
    // The script the run starts takes its arguments from the command line.
    if (i > 0 && !computed_calls) ArgumentsPassed(s);
    std::stable_sort(s.findings.begin(), s.findings.end(), [](const Finding& a, const Finding& b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    // Only the findings move out: path and outline must stay whole, because LabelsElsewhere reads
    // them for later scripts.
    out.push_back({s.path, std::move(s.findings)});
  }
  return out;
}

}  // namespace check
