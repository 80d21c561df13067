/*
 * Pins the bundle by opening it once and then comparing identities, so a later swap at the same
 * path shows up. open() gives out a descriptor only after validate() has passed, and validate()
 * can be run again on the same held object.
 */
#include <fcntl.h>

#include <sys/stat.h>

#include <UninstallHelperClient/HeldSource.hpp>
#include <UninstallHelperCore/UninstallEngine.hpp>

namespace corvane {
namespace {

constexpr std::string_view identityChanged = "uninstall_identity_changed";

}  // namespace

HelperClientExpected<HeldSource> HeldSource::open(const UninstallRequest& request) {
  // O_PATH needs no read permission on the bundle itself, yet fstat still works on the descriptor.
  UniqueFd descriptor(
      ::open(request.sourcePath.c_str(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
  if (!descriptor) {
    return helperFailure(identityChanged);
  }
  HeldSource held(std::move(descriptor));
  if (auto valid = held.validate(request); !valid) {
    return Unexpected(valid.error());
  }
  return held;
}

HelperClientExpected<void> HeldSource::validate(const UninstallRequest& request) const {
  struct stat status {};
  if (!descriptor_ || ::fstat(descriptor_.get(), &status) != 0) {
    return helperFailure(identityChanged);
  }
  const UninstallFileIdentity held = UninstallFileIdentity::of(status);
  if (held != request.expectedItem) {
    return helperFailure(identityChanged);
  }
  // The descriptor follows its inode through a rename, so only a fresh capture shows what the path
  // names now.
  const CoreExpected<UninstallRequest> fresh = UninstallEngine::captureRequest(request.sourcePath);
  if (!fresh) {
    return Unexpected(HelperClientError(fresh.error()));
  }
  if (fresh->expectedItem != held || fresh->expectedParent != request.expectedParent) {
    return helperFailure(identityChanged);
  }
  return {};
}

}  // namespace corvane
