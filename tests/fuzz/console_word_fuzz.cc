// The console's word reading on arbitrary typed bytes at every read size:
// the words are those a plain splitting gives, each read finds the output
// before it flushed, and the input ends where it should.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/console.h"
#include "support/memory_source.h"

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// White space separates words; a NUL ends one and is used up.
std::vector<std::string> split(const std::string& typed) {
  std::vector<std::string> words;
  std::size_t p = 0;
  for (;;) {
    while (p < typed.size() && is_space(typed[p])) ++p;
    if (p == typed.size()) return words;
    std::string word;
    while (p < typed.size() && !is_space(typed[p]) && typed[p] != '\0') word += typed[p++];
    if (p < typed.size() && typed[p] == '\0') ++p;
    words.push_back(word.substr(0, gauss::platform::Console::kMaxWord));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string typed(reinterpret_cast<const char*>(data) + 1, size - 1);
  gauss::testing_support::MemorySource in(typed, fuzz::chunk_of(data[0]));
  gauss::testing_support::StringSink out;
  gauss::platform::Console console(&in, &out);

  const std::vector<std::string> expected = split(typed);
  std::string word = "before";
  std::size_t reads = 0;
  for (;; ++reads) {
    console.write("?");
    const bool got = console.read_word(&word);
    FUZZ_CHECK(out.text == std::string(reads + 1, '?'));
    if (!got) break;
    FUZZ_CHECK(reads < expected.size());
    FUZZ_CHECK(word == expected[reads]);
  }
  FUZZ_CHECK(reads == expected.size());
  FUZZ_CHECK(word == (expected.empty() ? "before" : expected.back()));
  return 0;
}
