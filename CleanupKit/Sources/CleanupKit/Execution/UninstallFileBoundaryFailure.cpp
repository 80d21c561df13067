// Turning operating-system and file-layer errors into the boundary's failure codes.
#include <cerrno>

#include <CleanupKit/Execution/UninstallFileBoundary.hpp>

namespace corvane::UninstallFileBoundary {
namespace {

// The error passed in counts as the first of these, so at most seven underlying errors are read
// and a longer chain is cut off there.
constexpr int examinedErrors = 8;

std::string_view codeForErrorNumber(int errorNumber) {
  switch (errorNumber) {
    case EPERM:
      return Failure::operationNotPermitted;
    case ENOENT:
      return Failure::missing;
    case EACCES:
      return Failure::permissionDenied;
    case EBUSY:
    case ETXTBSY:
      return Failure::locked;
    case EXDEV:
      return Failure::crossVolume;
    case ENOSPC:
    case EDQUOT:
      return Failure::diskFull;
    case EROFS:
      return Failure::readOnly;
    default:
      return Failure::boundaryFailed;
  }
}

// An unlisted code gives nothing instead of `boundaryFailed`, so that the caller can keep a code
// it found at an outer level.
std::optional<std::string_view> codeForFileLayer(int code) {
  switch (code) {
    case PlatformError::fileNoSuchFile:
    case PlatformError::fileReadNoSuchFile:
      return Failure::missing;
    case PlatformError::fileReadNoPermission:
    case PlatformError::fileWriteNoPermission:
      return Failure::permissionDenied;
    case PlatformError::fileWriteOutOfSpace:
      return Failure::diskFull;
    case PlatformError::fileWriteVolumeReadOnly:
      return Failure::readOnly;
    default:
      return std::nullopt;
  }
}

}  // namespace

Failure posixFailure(std::string_view path, int errorNumber, std::string_view operation) {
  return Failure{std::string(codeForErrorNumber(errorNumber)), std::string(path), errorNumber,
                 std::string(operation)};
}

Failure fileSystemFailure(const PlatformError& error, std::string_view path,
                          std::string_view operation) {
  std::string_view code = Failure::boundaryFailed;
  const PlatformError* examined = &error;
  for (int level = 0; level < examinedErrors && examined != nullptr; ++level) {
    // A POSIX error ends the walk and overrides a file-layer code found above it: a no-permission
    // error that wraps EROFS comes out as "uninstall_read_only" with its errno.
    if (examined->domain == PlatformError::posixDomain) {
      return posixFailure(path, examined->code, operation);
    }
    if (examined->domain == PlatformError::fileDomain) {
      // Deeper known codes replace outer ones, while unknown ones change nothing: no permission,
      // then missing, then an unlisted code ends as "uninstall_missing". Errors of other domains
      // are just stepped through.
      code = codeForFileLayer(examined->code).value_or(code);
    }
    examined = examined->underlying.get();
  }
  return Failure{std::string(code), std::string(path), std::nullopt, std::string(operation)};
}

}  // namespace corvane::UninstallFileBoundary
