// One open folder descriptor. The handle owns it and closes it when it goes away; every
// operation of the helper's file engine on a folder goes through such a descriptor, never
// through the folder's path again.
#pragma once

#include <PlatformKit/UniqueFd.hpp>
#include <UninstallHelperCore/UninstallCoreFailure.hpp>
#include <UninstallHelperCore/UninstallFileIdentity.hpp>

namespace corvane {

class DirectoryHandle {
 public:
  explicit DirectoryHandle(UniqueFd descriptor) : descriptor_(std::move(descriptor)) {}

  [[nodiscard]] int fd() const { return descriptor_.get(); }
  // The open folder's identity from fstat ("helper_stat_failed" with its errno).
  [[nodiscard]] CoreExpected<UninstallFileIdentity> identity() const;

 private:
  UniqueFd descriptor_;
};

}  // namespace corvane
