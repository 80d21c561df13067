/*
 * Reads a folder's identity from its open descriptor, so renaming the folder cannot change which
 * one is described.
 */
#include <cerrno>

#include <UninstallHelperCore/DirectoryHandle.hpp>

namespace corvane {

CoreExpected<UninstallFileIdentity> DirectoryHandle::identity() const {
  struct stat status {};
  if (::fstat(descriptor_.get(), &status) != 0) {
    return Unexpected(UninstallCoreFailure::posix(UninstallCoreFailure::statFailed, errno));
  }
  return UninstallFileIdentity::of(status);
}

}  // namespace corvane
