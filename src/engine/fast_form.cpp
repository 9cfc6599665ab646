// The storage of the fast forms: a record for each prepared line whose
// handler keeps one, reused once its line leaves its slot.
#include "engine/fast_form.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "engine/state.h"
#include "platform/process.h"

namespace engine {

std::array<std::uint64_t, static_cast<std::size_t>(FastRun::Count)> g_fast_runs{};

FastForm* MakeForm(bool (*make)(FastForm&)) {
  g_line.form_untried = false;
  std::uint16_t& k = g_line.prepared->form;
  k = PreparedLine::kNoForm;
  FastForm form;
  if (!make(form)) return nullptr;
  EngineState& e = g_engine;
  if (!e.free_forms.empty()) {
    k = e.free_forms.back();
    e.free_forms.pop_back();
    e.forms[k] = std::move(form);
  } else {
    if (e.forms.size() >= PreparedLine::kFormsMax) return nullptr;
    k = static_cast<std::uint16_t>(e.forms.size());
    e.forms.push_back(std::move(form));
  }
  return g_line.form = &e.forms[k];
}

void ReleaseForm(PreparedLine& line) {
  if (line.form < PreparedLine::kFormsMax) g_engine.free_forms.push_back(line.form);
  line.form = PreparedLine::kNoForm;
}

namespace {

std::string g_count_file;  // where VANO_FAST_COUNT asks for the counts (made absolute at the start)

void WriteFastCount() {
  static constexpr const char* kNames[] = {"/INC", "/DEC", "/IF", "/IF jump", "/UNTIL", "/GOTO", "/SEARCH", "call", "return"};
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

}  // namespace engine
