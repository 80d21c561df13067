/*
 * Moves length-prefixed messages over a stream socket under one absolute deadline. Writing builds
 * the whole frame and sends it in as many pieces as the socket takes; reading fetches the header,
 * checks the announced length and only then allocates and fills the body. Both loops wait with
 * poll and then make a non-blocking call, so a peer that trickles bytes does not extend the
 * deadline. After a failure the stream may stand in the middle of a frame, where a further read
 * would take body bytes for a header.
 */
#include <algorithm>
#include <cerrno>
#include <limits>
#include <poll.h>

#include <sys/socket.h>

#include <UninstallHelperIPC/UninstallHelperFrame.hpp>

namespace corvane::UninstallHelperFrame {
namespace {

using Fault = UninstallHelperWireError::Fault;
using WireStatus = Expected<void, UninstallHelperWireError>;

UninstallHelperWireError fault(Fault kind, std::optional<int> errorNumber = std::nullopt) {
  return UninstallHelperWireError{kind, errorNumber};
}

// Waits until `socket` is ready for `events` or the deadline passes.
WireStatus awaitReady(int socket, short events, Deadline deadline) {
  for (;;) {
    // Computed anew each round, so interruptions do not lengthen the wait. Rounding up turns 0.4
    // ms left into 1 ms; rounding down would give 0 and time out early.
    const auto remaining =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (remaining.count() <= 0) {
      return Unexpected(fault(Fault::timedOut));
    }
    pollfd entry{socket, events, 0};
    // poll takes its time as an int, so a longer wait is capped and the loop goes round again.
    const int ready = ::poll(&entry, 1,
                             static_cast<int>(std::min<std::int64_t>(
                                 remaining.count(), std::numeric_limits<int>::max())));
    // A hang-up or socket error also counts as ready; the recv or send that follows reports it.
    if (ready > 0) {
      return {};
    }
    if (ready < 0 && errno != EINTR) {
      return Unexpected(fault(Fault::ioFailed, errno));
    }
  }
}

// Fills `buffer` from the socket. `atFrameStart` tells a clean hang-up from one inside a frame.
WireStatus receiveExactly(int socket, char* buffer, std::size_t size, bool atFrameStart,
                          Deadline deadline) {
  std::size_t filled = 0;
  while (filled < size) {
    if (WireStatus ready = awaitReady(socket, POLLIN, deadline); !ready) {
      return ready;
    }
    const ssize_t count = ::recv(socket, buffer + filled, size - filled, MSG_DONTWAIT);
    // At least one byte was asked for, so 0 means the peer ended the stream. Before the first
    // header byte that is "closed"; after two of the four it is "truncated".
    if (count == 0) {
      return Unexpected(fault(atFrameStart && filled == 0 ? Fault::closed : Fault::truncated));
    }
    if (count < 0) {
      // Readiness can be gone by the time of the call, so these cases go back to waiting under the
      // same deadline.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
        continue;
      }
      return Unexpected(fault(Fault::ioFailed, errno));
    }
    filled += static_cast<std::size_t>(count);
  }
  return {};
}

}  // namespace

Expected<std::string, UninstallHelperWireError> encode(std::string_view payload) {
  if (payload.empty()) {
    return Unexpected(fault(Fault::emptyFrame));
  }
  if (payload.size() > maximumPayloadBytes) {
    return Unexpected(fault(Fault::oversized));
  }
  const auto length = static_cast<std::uint32_t>(payload.size());
  std::string frame;
  frame.reserve(sizeof(Header) + payload.size());
  // Highest byte first: a length of 258 becomes 00 00 01 02.
  for (int shift = 24; shift >= 0; shift -= 8) {
    frame += static_cast<char>((length >> shift) & 0xFF);
  }
  frame += payload;
  return frame;
}

Expected<std::size_t, UninstallHelperWireError> payloadLength(const Header& header) {
  std::uint32_t length = 0;
  // Reverses the loop in `encode`: 00 01 00 01 gives 65537, one above the limit.
  for (const std::uint8_t byte : header) {
    length = (length << 8) | byte;
  }
  if (length == 0) {
    return Unexpected(fault(Fault::emptyFrame));
  }
  if (length > maximumPayloadBytes) {
    return Unexpected(fault(Fault::oversized));
  }
  return static_cast<std::size_t>(length);
}

Expected<std::string, UninstallHelperWireError> read(int socket, Deadline deadline) {
  Header header{};
  if (WireStatus received = receiveExactly(socket, reinterpret_cast<char*>(header.data()),
                                           header.size(), true, deadline);
      !received) {
    return Unexpected(received.error());
  }
  const Expected<std::size_t, UninstallHelperWireError> length = payloadLength(header);
  if (!length) {
    return Unexpected(length.error());
  }
  // The length has passed `payloadLength`, so a peer's header cannot cause an allocation above the
  // limit.
  std::string payload(*length, '\0');
  if (WireStatus received = receiveExactly(socket, payload.data(), payload.size(), false, deadline);
      !received) {
    return Unexpected(received.error());
  }
  return payload;
}

Expected<void, UninstallHelperWireError> write(int socket, std::string_view payload,
                                               Deadline deadline) {
  // A payload of a refused size fails before any byte is sent, which leaves the stream at a frame
  // boundary.
  const Expected<std::string, UninstallHelperWireError> frame = encode(payload);
  if (!frame) {
    return Unexpected(frame.error());
  }
  std::string_view remaining = *frame;
  while (!remaining.empty()) {
    if (WireStatus ready = awaitReady(socket, POLLOUT, deadline); !ready) {
      return ready;
    }
    const ssize_t sent =
        ::send(socket, remaining.data(), remaining.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
        continue;
      }
      return Unexpected(fault(Fault::ioFailed, errno));
    }
    // send may take only part of the data; the rest goes out in the next round.
    remaining.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

}  // namespace corvane::UninstallHelperFrame
