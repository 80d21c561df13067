// What each end of the helper connection trusts. Linux has no code signatures, so the endpoint
// is the build's own (a development build has its own), and trust rests on the installation: the
// helper is a root-owned file that nobody else can change, `corvane` and the helper are installed
// side by side, and the helper admits only the installed `corvane` as a peer.
#pragma once

#include <string>
#include <string_view>

#include <PlatformKit/Expected.hpp>
#include <UninstallHelperIPC/UninstallHelperEndpoint.hpp>
#include <UninstallHelperIPC/UninstallHelperFailure.hpp>

namespace corvane::UninstallHelperTrust {

enum class Role {
  client,  // the application
  helper,  // the daemon
};

// Where the two programs lie below an installation root (the prefix, /usr or /usr/local).
inline constexpr std::string_view clientExecutableInRoot = "bin/corvane";
inline constexpr std::string_view helperExecutableInRoot = "libexec/corvane-uninstall-helper";

// The endpoint of this build as seen in `role`; both roles of one build see the same one.
[[nodiscard]] UninstallHelperEndpoint current(Role role);

// The endpoint of a released build, or of a development build when `development` is set.
[[nodiscard]] UninstallHelperEndpoint endpoint(bool development);

// The installation root of a program installed at `programPath` (a real path): the folder two
// levels above it ("/usr" for "/usr/libexec/corvane-uninstall-helper").
[[nodiscard]] std::string installationRoot(std::string_view programPath);

// Checks the helper installed below `root`: "uninstall_helper_configuration_missing" when there is
// no such file, it is not a regular file or a symbolic link lies on the way to it;
// "uninstall_helper_signature_invalid" when it is not executable, not root's, or it or any folder
// above it up to "/" is not root's or is writable by its group or by others.
[[nodiscard]] Expected<void, UninstallHelperFailure> validateBundledHelper(std::string_view root);

}  // namespace corvane::UninstallHelperTrust
