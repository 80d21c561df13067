// The shell that runs command lines the way the user's own terminal would ("-lc": a login shell
// that reads the user's profile, so commands installed on the user's own search path are found).
// The engines name "/bin/zsh"; where zsh is not installed the user's login shell stands in, and
// "/bin/sh" when that is unusable too. Values spliced into such a command line are always
// single-quoted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::LoginShell {

inline constexpr std::string_view preferredShell = "/bin/zsh";
inline constexpr std::string_view fallbackShell = "/bin/sh";

// The user's login shell from the user database; nothing when it names no absolute path.
[[nodiscard]] std::optional<std::string> userDatabaseShell();

// The first usable shell of `preferred`, `userShell` and `fallback`. A shell is usable when it is
// an absolute path to an executable regular file (links followed) and is not one of the shells
// that only refuse a login ("nologin", "false").
[[nodiscard]] std::string resolve(std::string_view preferred,
                                  const std::optional<std::string>& userShell,
                                  std::string_view fallback = fallbackShell);

// `resolve` with "/bin/zsh", the user database's shell and "/bin/sh", asked afresh on every call.
[[nodiscard]] std::string resolve();

// The argument list that runs `script` under `shell` as a login shell: shell, "-lc", script.
[[nodiscard]] std::vector<std::string> command(std::string_view shell, std::string_view script);

// `value` wrapped in single quotes, each single quote inside written as '\'' so that the shell
// takes the whole value as one word and never interprets any of it.
[[nodiscard]] std::string singleQuoted(std::string_view value);

}  // namespace corvane::LoginShell
