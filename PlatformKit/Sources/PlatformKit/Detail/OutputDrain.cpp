/*
 * Empties a non-blocking descriptor in bounded turns, so a child that writes without pause cannot
 * hold the caller here.
 */
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <unistd.h>

#include <PlatformKit/Detail/OutputDrain.hpp>

namespace corvane::Detail {

DrainOutcome drainAvailableWithSaturation(int descriptor, ProcessRunResult::Bytes& buffer,
                                          std::size_t limit, bool& exceeded) {
  std::array<std::uint8_t, drainReadSize> chunk;
  for (int read = 0; read < drainReadsPerCall; ++read) {
    const ssize_t count = ::read(descriptor, chunk.data(), chunk.size());
    if (count == 0) {
      return {.endOfFile = true, .saturated = false};
    }
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return {.endOfFile = errno != EAGAIN && errno != EWOULDBLOCK, .saturated = false};
    }
    const auto received = static_cast<std::size_t>(count);
    // A buffer already past the limit would make the unsigned subtraction wrap. With a limit of
    // 100, 90 bytes held and 30 received, 10 are kept and 20 dropped.
    const std::size_t room = limit > buffer.size() ? limit - buffer.size() : 0;
    const std::size_t keep = std::min(received, room);
    buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(keep));
    if (keep < received) {
      exceeded = true;
    }
  }
  // The turn ran out, after at most 1 MiB, before the pipe was seen empty or ended.
  return {.endOfFile = false, .saturated = true};
}

}  // namespace corvane::Detail
