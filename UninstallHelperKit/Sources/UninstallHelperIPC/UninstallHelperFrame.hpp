// Frames on the helper's Unix socket: each call and each reply is a 4-byte big-endian length
// followed by that many bytes, one compact JSON object of at most 65,536 bytes. A frame of any
// other size ends the connection before its body is read.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <PlatformKit/Expected.hpp>
#include <UninstallHelperIPC/UninstallHelperWireError.hpp>

namespace corvane::UninstallHelperFrame {

using Deadline = std::chrono::steady_clock::time_point;
using Header = std::array<std::uint8_t, 4>;

inline constexpr std::size_t maximumPayloadBytes = 65536;

// The frame of `payload`: "emptyFrame" or "oversized" outside 1 to 65,536 bytes.
[[nodiscard]] Expected<std::string, UninstallHelperWireError> encode(std::string_view payload);

// The body length a header announces: "emptyFrame" for 0, "oversized" above the limit.
[[nodiscard]] Expected<std::size_t, UninstallHelperWireError> payloadLength(const Header& header);

// Reads one frame's body from the stream socket `socket`, waiting until `deadline` at most:
// "closed" when the peer hung up before the header, "truncated" inside the frame, "timedOut",
// "ioFailed" with the socket's error, or the header's own refusal.
[[nodiscard]] Expected<std::string, UninstallHelperWireError> read(int socket, Deadline deadline);

// Writes `payload` as one frame to `socket` (never raising SIGPIPE), waiting until `deadline` at
// most; a peer that hung up is "ioFailed" with EPIPE or ECONNRESET.
[[nodiscard]] Expected<void, UninstallHelperWireError> write(int socket, std::string_view payload,
                                                             Deadline deadline);

}  // namespace corvane::UninstallHelperFrame
