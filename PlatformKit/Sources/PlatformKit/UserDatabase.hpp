// The current user's entry in the user database (passwd), for the facts that the environment
// may not carry: the home folder and the login shell.
#pragma once

#include <optional>
#include <string>

namespace corvane {

struct UserEntry {
  std::string home;   // as recorded, possibly empty
  std::string shell;  // as recorded, possibly empty
};

// The entry of the process's real user id; nothing when the database has none.
[[nodiscard]] std::optional<UserEntry> currentUserEntry();

}  // namespace corvane
