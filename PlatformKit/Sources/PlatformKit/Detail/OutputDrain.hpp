// Reading a child's output from a non-blocking pipe into a capped buffer, without ever blocking
// and without ever leaving the child stuck on a full pipe: bytes beyond the cap are read and
// thrown away.
#pragma once

#include <cstddef>

#include <PlatformKit/ProcessRunResult.hpp>

namespace corvane::Detail {

struct DrainOutcome {
  // The stream has ended (every writer closed it, or reading failed for good).
  bool endOfFile = false;
  // Every read of the call delivered data, so more may be waiting.
  bool saturated = false;

  friend bool operator==(const DrainOutcome&, const DrainOutcome&) = default;
};

inline constexpr std::size_t drainReadSize = 65'536;
inline constexpr int drainReadsPerCall = 16;

// Reads what `descriptor` has ready, in reads of 64 KiB and at most 16 of them, appending to
// `buffer` while it holds fewer than `limit` bytes; sets `exceeded` when a byte is dropped. An
// interrupted read counts as one of the 16; "nothing ready" ends the call; any other read error
// ends the stream.
DrainOutcome drainAvailableWithSaturation(int descriptor, ProcessRunResult::Bytes& buffer,
                                          std::size_t limit, bool& exceeded);

}  // namespace corvane::Detail
