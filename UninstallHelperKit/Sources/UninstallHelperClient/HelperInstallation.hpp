// The helper as installed below an installation root (the folder two levels above the running
// `corvane`): its socket and service units in "lib/systemd/system" and its program in
// "libexec". The configuration check tells whether those files can be registered as they are; the
// build fingerprint names the installed build, so a registration made for another build is
// noticed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

struct HelperInstallation {
  std::string root;  // the installation root, links resolved
  std::string socketUnit;
  std::string serviceUnit;
  std::string helper;

  // The files of `serviceName` below `root` (resolved; a root reached through a link is fine).
  // Nothing when the root does not exist.
  [[nodiscard]] static std::optional<HelperInstallation> at(std::string_view root,
                                                            std::string_view serviceName);

  // Each file is a regular file reached without a link below the root and the helper is
  // executable; the socket unit has exactly one "ListenStream=", "/run/" + service + ".sock"; the
  // service unit has exactly one line starting "Exec", "ExecStart=" + the helper.
  [[nodiscard]] static bool configurationAvailable(std::string_view serviceName,
                                                   std::string_view root);

  // "v1:" + SHA-256 of the socket unit, a 0 byte, the service unit, a 0 byte and the helper, in
  // lower-case hexadecimal, + ":" + the helper's device + ":" + its inode. Nothing when the
  // configuration is not available or a file cannot be read.
  [[nodiscard]] static std::optional<std::string> bundledServiceFingerprint(
      std::string_view serviceName, std::string_view root);
};

}  // namespace corvane
