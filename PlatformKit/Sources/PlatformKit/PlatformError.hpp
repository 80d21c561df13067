// The error value that platform calls hand back: a domain, a code in that domain, a readable
// message and, optionally, the lower-level error that caused it. Callers classify errors by
// walking that chain.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <PlatformKit/Expected.hpp>

namespace corvane {

struct PlatformError {
  // Codes are errno values, compared by their symbolic names (EACCES, not 13).
  static constexpr std::string_view posixDomain = "posix";
  // Codes of the file layer above POSIX, numbered as the desktop file manager numbers them.
  static constexpr std::string_view fileDomain = "file";

  enum FileCode : int {
    fileNoSuchFile = 4,
    fileReadNoPermission = 257,
    fileReadCorruptFile = 259,
    fileReadNoSuchFile = 260,
    fileWriteUnknown = 512,
    fileWriteNoPermission = 513,
    fileWriteOutOfSpace = 640,
    fileWriteVolumeReadOnly = 642,
  };

  std::string domain;
  int code = 0;
  std::string message;
  std::shared_ptr<const PlatformError> underlying;

  // An error of the POSIX domain for `errorNumber`; `operation` names what failed ("open",
  // "rename") and leads the message.
  static PlatformError posix(int errorNumber, std::string_view operation = {});
  // The same error with `cause` as its underlying error.
  [[nodiscard]] PlatformError causedBy(PlatformError cause) const;
};

template <typename T>
using Result = Expected<T, PlatformError>;
using Status = Expected<void, PlatformError>;

}  // namespace corvane
