/*
 * Feeds a check with a corpus and then with random mutations of it, until time, the input count or
 * a test failure ends the run. The loop draws a base from a growing pool and a donor from the
 * fixed corpus, has the mutator combine them, and now and then puts the result back into the pool.
 * Every random choice comes from the mutator's one generator, so adding, removing or reordering a
 * draw changes all inputs that follow for a given seed.
 */
#include "SeededFuzzing.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace corvane::testing {
namespace {

constexpr std::size_t largestInput = 1 << 20;
constexpr std::size_t poolLimit = 256;

constexpr std::uint8_t boundaryBytes[] = {0x00, 0x01, 0x0F, 0x10, 0x7F, 0x80, 0xFE, 0xFF,
                                          '"',  '<',  '>',  '/',  '\\', '{',  '}',  '\n'};
constexpr std::uint64_t boundaryNumbers[] = {
    0,      1,      0x7F,    0x80,       0xFF,       0x100,      0x7FFF,
    0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x100000000};

}  // namespace

std::uint64_t Mutator::below(std::uint64_t bound) {
  // The distribution includes both ends, hence bound - 1; a bound of 0 would wrap to the largest
  // 64-bit number, so it is answered first.
  return bound == 0 ? 0 : std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(random_);
}

std::string Mutator::mutate(std::string input, std::string_view donor) {
  const std::uint64_t edits = 1 + below(4);
  for (std::uint64_t edit = 0; edit < edits; ++edit) {
    const std::size_t size = input.size();
    // Ranges from 0 to size inclusive, so an insertion may also append, and an empty input is
    // still a valid target.
    const std::size_t at = below(size + 1);
    switch (below(8)) {
      case 0:
        if (size > 0) {
          input[below(size)] ^= static_cast<char>(1U << below(8));
        }
        break;
      case 1:
        if (size > 0) {
          input[below(size)] = static_cast<char>(boundaryBytes[below(std::size(boundaryBytes))]);
        }
        break;
      case 2:
        // Removes at most 64 bytes and never past the end: with size 10 and at 7, below(3) gives 0
        // to 2, so 1 to 3 bytes go. At the very end erase has nothing to remove.
        input.erase(at, 1 + below(std::min<std::size_t>(size - std::min(at, size), 64)));
        break;
      case 3:
        if (size > 0 && input.size() < largestInput) {
          const std::size_t from = below(size);
          const std::size_t length = 1 + below(std::min<std::size_t>(size - from, 256));
          const std::string piece = input.substr(from, length);
          for (std::uint64_t copies = 1 + below(8); copies > 0; --copies) {
            input.insert(at, piece);
          }
        }
        break;
      case 4:
        input.insert(at, 1 + below(16), static_cast<char>(below(256)));
        break;
      case 5: {
        const std::uint64_t number = boundaryNumbers[below(std::size(boundaryNumbers))];
        // Width is 1, 2, 4 or 8 bytes, written lowest byte first. A number wider than the field
        // loses its high bytes: 0x100 at width 1 writes 0x00.
        const std::size_t width = std::size_t{1} << below(4);
        if (size >= width) {
          const std::size_t place = below(size - width + 1);
          for (std::size_t index = 0; index < width; ++index) {
            input[place + index] = static_cast<char>((number >> (8 * index)) & 0xFF);
          }
        }
        break;
      }
      case 6:
        if (!donor.empty()) {
          const std::size_t from = below(donor.size());
          input.insert(at, donor.substr(from, 1 + below(donor.size() - from)));
        }
        break;
      default:
        // Cuts the input off at a random point; 0 empties it and size leaves it as it was.
        input.resize(at);
        break;
    }
  }
  // Edits may overshoot the limit, so the final cut is what guarantees it.
  if (input.size() > largestInput) {
    input.resize(largestInput);
  }
  return input;
}

std::chrono::milliseconds fuzzBudget() {
  if (const char* seconds = std::getenv("CORVANE_FUZZ_SECONDS")) {
    // Fractions work: "0.5" gives 500 ms. Text that is not a number reads as 0, which leaves only
    // the corpus pass.
    return std::chrono::milliseconds(static_cast<long long>(std::atof(seconds) * 1000));
  }
  return std::chrono::seconds(2);
}

FuzzRun fuzz(const std::vector<std::string>& corpus,
             const std::function<void(std::string_view input)>& check, std::uint64_t seed,
             std::size_t maximumInputs, std::chrono::milliseconds budget) {
  FuzzRun run;
  const auto end = std::chrono::steady_clock::now() + budget;
  // The whole corpus is tried even if that exceeds the budget or maximumInputs, though its time
  // and count are charged against both.
  for (const std::string& entry : corpus) {
    check(entry);
    ++run.inputs;
  }
  // Without entries there is nothing to mutate, and indexing the empty pool below would be out of
  // range.
  if (corpus.empty()) {
    return run;
  }
  Mutator mutator(seed);
  std::vector<std::string> pool = corpus;
  // The first input that fails a check ends the run: the seed makes it come back.
  while (run.inputs < maximumInputs && std::chrono::steady_clock::now() < end &&
         !::testing::Test::HasFailure()) {
    const std::string& base = pool[mutator.below(pool.size())];
    const std::string& donor = corpus[mutator.below(corpus.size())];
    std::string input = mutator.mutate(base, donor);
    check(input);
    ++run.inputs;
    if (mutator.below(16) == 0) {
      if (pool.size() < poolLimit) {
        pool.push_back(std::move(input));
      } else if (corpus.size() < poolLimit) {
        // A full pool overwrites only slots after the corpus, so the original entries stay
        // available: with 10 of them the slot is 10 + below(246), that is 10 to 255.
        pool[corpus.size() + mutator.below(poolLimit - corpus.size())] = std::move(input);
      }
    }
  }
  return run;
}

}  // namespace corvane::testing
