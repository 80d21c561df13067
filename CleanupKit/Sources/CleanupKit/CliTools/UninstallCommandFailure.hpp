// Turns the error text and exit status of a failed removal command (npm, Homebrew, uv, launchctl,
// systemctl) into one failure code that the uninstall sheet translates. The process runner's own
// markers ("timeout", "cancelled", "output_limit") pass through unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::UninstallCommandFailure {

// Only this many characters of the error text are examined.
inline constexpr std::size_t examinedCharacters = 32'768;

// The code of the first rule that holds for the trimmed, lower-cased error text: the runner's
// markers, a read-only volume, a full disk, a locked file, a missing authorization, a refused
// permission, a refused operation, blocking dependencies, a missing command, a command that
// cannot run, else "command_failed". The exit status decides only the last two rules.
[[nodiscard]] std::string code(std::string_view stderrText, std::int32_t exitCode);

}  // namespace corvane::UninstallCommandFailure
