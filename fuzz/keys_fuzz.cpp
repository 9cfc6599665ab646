// The terminal key decoder over a stream of bytes: every decision consumes
// at least one byte and no more than there are, and only a stream that may
// still grow waits for more. A sequence of the table, whatever follows it,
// decodes as at least that sequence: no shorter entry hides it.
#include <cstdlib>
#include <string>

#include "harness.h"
#include "platform/terminal_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<platform::KeySequence> table = platform::DefaultKeySequences();
  if (size == 0) return 0;
  const platform::KeySequence& known = table[data[0] % table.size()];
  std::string led = known.bytes + std::string(fuzz::AsView(data + 1, size - 1));
  platform::DecodedKey first = platform::DecodeKey(led, table, true);
  if (first.status != platform::KeyStatus::Key || first.length < known.bytes.size()) std::abort();

  std::string_view rest = fuzz::AsView(data + 1, size - 1);
  while (!rest.empty()) {
    platform::DecodedKey open = platform::DecodeKey(rest, table, false);
    if (open.status == platform::KeyStatus::NeedMore && open.length != 0) std::abort();
    platform::DecodedKey k = platform::DecodeKey(rest, table, true);
    if (k.status == platform::KeyStatus::NeedMore) std::abort();
    if (k.length == 0 || k.length > rest.size()) std::abort();
    if (k.status == platform::KeyStatus::Key && (k.code < 0 || k.code > 255 || k.scan < -1 || k.scan > 255))
      std::abort();
    rest.remove_prefix(k.length);
  }
  return 0;
}
