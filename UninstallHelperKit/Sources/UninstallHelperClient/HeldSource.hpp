// A descriptor on the bundle a move is about, held from before the helper is contacted until the
// move has ended, so the bundle can be proven to be the confirmed one after the administrator's
// prompt: the held object, the object the path names now and its parent must all still be the
// ones the request names.
#pragma once

#include <PlatformKit/UniqueFd.hpp>
#include <UninstallHelperClient/HelperClientError.hpp>
#include <UninstallHelperCore/UninstallRequest.hpp>

namespace corvane {

class HeldSource {
 public:
  // Opens the request's source without following a link (a link, a non-folder or a missing entry
  // is "uninstall_identity_changed") and validates it.
  [[nodiscard]] static HelperClientExpected<HeldSource> open(const UninstallRequest& request);

  // "uninstall_identity_changed" unless the descriptor holds the request's item and the path
  // still names that item in the request's parent; a failure to capture the path comes back
  // unchanged.
  [[nodiscard]] HelperClientExpected<void> validate(const UninstallRequest& request) const;

  void close() { descriptor_.reset(); }

 private:
  explicit HeldSource(UniqueFd descriptor) : descriptor_(std::move(descriptor)) {}

  UniqueFd descriptor_;
};

}  // namespace corvane
