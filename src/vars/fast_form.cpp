// The storage of the fast forms: a record for each prepared line whose
// handler keeps one, reused once its line leaves its slot.
#include "vars/fast_form.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "platform/process.h"

namespace vars {

std::array<std::uint64_t, static_cast<std::size_t>(FastRun::Count)> g_fast_runs{};

FastForms g_forms;

FastForm* MakeForm(bool (*make)(FastForm&)) {
  std::uint16_t& k = *lang::g_line.form_slot;
  k = kNoForm;
  FastForm form;
  if (!make(form)) return nullptr;
  FastForms& s = g_forms;
  if (!s.free.empty()) {
    k = s.free.back();
    s.free.pop_back();
    *s.records[k] = std::move(form);
  } else {
    if (s.records.size() >= kFormsMax) return nullptr;
    k = static_cast<std::uint16_t>(s.records.size());
    s.records.push_back(std::make_unique<FastForm>(std::move(form)));
  }
  return s.records[k].get();
}

void ReleaseForm(std::uint16_t& slot) {
  if (slot < kFormsMax) g_forms.free.push_back(slot);
  slot = kNoForm;
}

void DropForms() {
  g_forms.records.clear();
  g_forms.free.clear();
}

namespace {

std::string g_count_file;  // where VANO_FAST_COUNT asks for the counts (made absolute at the start)

void WriteFastCount() {
  static constexpr const char* kNames[] = {
      "/INC",         "/DEC",  "/IF",  "/IF jump", "/UNTIL", "/GOTO", "/GOSUB",  "/SEARCH", "/SEARCH text",
      "/SEARCH view", "/READ", "call", "return",   "/MATH",  "/SET",  "display", "/WRITE"};
  static_assert(std::size(kNames) == g_fast_runs.size());
  if (std::FILE* f = std::fopen(g_count_file.c_str(), "w")) {
    for (std::size_t k = 0; k < g_fast_runs.size(); ++k)
      std::fprintf(f, "%s %llu\n", kNames[k], static_cast<unsigned long long>(g_fast_runs[k]));
    std::fclose(f);
  }
}

}  // namespace

void CountFastRunsAtEnd() {
  const char* name = std::getenv("VANO_FAST_COUNT");
  if (!name || !*name) return;
  // A script may change the directory before the end.
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(name, error);
  g_count_file = error ? std::string(name) : path.string();
  platform::AtShutdown(WriteFastCount);
}

}  // namespace vars
