// Why a frame or message on the helper's socket could not be read or written. Every one of these
// ends the connection: a peer that breaks the framing is not talked to again.
#pragma once

#include <optional>

namespace corvane {

struct UninstallHelperWireError {
  enum class Fault {
    closed,            // the peer closed the connection before a frame began
    truncated,         // the peer closed the connection inside a frame
    timedOut,          // the deadline passed
    emptyFrame,        // a frame announced zero bytes
    oversized,         // a frame announced more than the frame limit
    malformed,         // the bytes are not a message of the expected shape
    unknownOperation,  // a call names an operation the helper does not have
    ioFailed,          // the socket failed; `errorNumber` says how (ECONNRESET, EPIPE)
  };

  Fault fault = Fault::malformed;
  std::optional<int> errorNumber;

  friend bool operator==(const UninstallHelperWireError&,
                         const UninstallHelperWireError&) = default;
};

}  // namespace corvane
