// Seeded-random fuzzing inside ordinary tests: mutations of a corpus of valid inputs are fed to a
// parser of outside bytes for a couple of seconds, so the test runs try it on inputs nobody wrote
// by hand. The kits' fuzzers run in the plain and the sanitized run; the application's (update
// feeds, model replies) only in the plain one, since the sanitized build has no application.
// The seed is fixed, so a failure repeats; CORVANE_FUZZ_SECONDS lengthens (or shortens) the run
// for a longer hunt.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::testing {

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : random_(seed) {}

  // `input` changed by one to four edits: bits flipped, bytes set to boundary values, ranges
  // removed, repeated or inserted, a boundary integer written over, or a piece of `donor`
  // spliced in.
  [[nodiscard]] std::string mutate(std::string input, std::string_view donor = {});

  // A number below `bound` (0 when `bound` is 0).
  [[nodiscard]] std::uint64_t below(std::uint64_t bound);

 private:
  std::mt19937_64 random_;
};

struct FuzzRun {
  std::size_t inputs = 0;
};

// The budget of one fuzzing test: two seconds, or CORVANE_FUZZ_SECONDS.
[[nodiscard]] std::chrono::milliseconds fuzzBudget();

// Calls `check` with every corpus entry and then with mutations of randomly chosen entries (a
// mutation is fed back into the pool now and then, so edits pile up) until the budget is spent or
// `maximumInputs` were tried, or a check failed.
FuzzRun fuzz(const std::vector<std::string>& corpus,
             const std::function<void(std::string_view input)>& check,
             std::uint64_t seed = 0xC0FFEE, std::size_t maximumInputs = 1'000'000,
             std::chrono::milliseconds budget = fuzzBudget());

}  // namespace corvane::testing
