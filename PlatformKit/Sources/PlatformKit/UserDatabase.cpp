/*
 * Looks up the home folder and login shell of the process's real user.
 */
#include <pwd.h>
#include <unistd.h>

#include <PlatformKit/UserDatabase.hpp>

namespace corvane {

std::optional<UserEntry> currentUserEntry() {
  passwd entry{};
  passwd* found = nullptr;
  std::string buffer(16384, '\0');
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    return std::nullopt;
  }
  // The fields point into the local buffer, so they are copied into strings before it goes away.
  return UserEntry{found->pw_dir != nullptr ? found->pw_dir : "",
                   found->pw_shell != nullptr ? found->pw_shell : ""};
}

}  // namespace corvane
