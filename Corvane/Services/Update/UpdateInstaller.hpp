// Puts an unpacked update in place of the running install. Only an install folder that the user
// owns and that holds the running program as "bin/corvane" is updated: the new folder, made beside
// it so both lie on one file system, takes its place in one exchange of names, and the old tree
// is removed afterwards. A system install (root-owned, with the privileged helper) never updates
// itself.
#pragma once

#include <string>

#include <PlatformKit/Expected.hpp>

namespace corvane::UpdateInstaller {

enum class Failure { unsupportedInstall, invalidUpdate, swapFailed };

// The program's path inside an install folder.
inline constexpr const char* programPath = "bin/corvane";

// The install folder of the program at `executable` (a resolved path): its grandparent when the
// path ends in "/bin/corvane" and that folder is a real folder owned by the current user and
// writable by no one else; `unsupportedInstall` otherwise.
[[nodiscard]] Expected<std::string, Failure> installFolder(const std::string& executable);

// A new private (0700) empty folder beside `installFolder`.
[[nodiscard]] Expected<std::string, Failure> makeStagingFolder(const std::string& installFolder);

// Exchanges `staging` (which must hold an executable regular "bin/corvane") with
// `installFolder`, gives it the old folder's permissions and removes the old tree. On failure the
// install folder is unchanged and the staging folder is removed.
[[nodiscard]] Expected<void, Failure> replace(const std::string& installFolder,
                                              const std::string& staging);

}  // namespace corvane::UpdateInstaller
