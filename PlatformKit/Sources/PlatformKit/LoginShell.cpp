
/*
 * Chooses a shell and builds what is needed to run a script under it. The resolve without
 * arguments looks up the user's shell and hands it to the other overload, which tests candidates
 * in order of preference. The string builders at the end check nothing, so a value has to be
 * quoted before it is put into the script.
 */
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/LoginShell.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/UserDatabase.hpp>

namespace corvane::LoginShell {
namespace {

bool isUsableShell(std::string_view candidate) {
  if (!candidate.starts_with('/')) {
    return false;
  }
  const std::string name = Path::lastComponent(candidate);
  if (name == "nologin" || name == "false") {
    return false;
  }
  return FileSystem::isExecutableFile(candidate);
}

}  // namespace

std::optional<std::string> userDatabaseShell() {
  const std::optional<UserEntry> user = currentUserEntry();
  if (user && user->shell.starts_with('/')) {
    return user->shell;
  }
  return std::nullopt;
}

std::string resolve(std::string_view preferred, const std::optional<std::string>& userShell,
                    std::string_view fallback) {
  if (isUsableShell(preferred)) {
    return std::string(preferred);
  }
  if (userShell && isUsableShell(*userShell)) {
    return *userShell;
  }
  // Returned without a test, so this result depends on the caller's choice of fallback.
  return std::string(fallback);
}

std::string resolve() {
  return resolve(preferredShell, userDatabaseShell(), fallbackShell);
}

std::vector<std::string> command(std::string_view shell, std::string_view script) {
  return {std::string(shell), "-lc", std::string(script)};
}

std::string singleQuoted(std::string_view value) {
  std::string quoted = "'";
  for (const char character : value) {
    if (character == '\'') {
      // Closes the quote, adds an escaped quote and opens a new one: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += character;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace corvane::LoginShell
