// How the command-line tool discoveries run the commands they list tools with. Every command goes
// through the process runner with its own time-out and the usual output caps, inherits the
// application's environment and counts only when it exits with status 0: anything else (a
// command that is missing, fails, times out, is cancelled or says too much) gives no output.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/CliTools/CliToolEnvironment.hpp>

namespace corvane::CliToolInventory {

// Answers whether the caller has given up; an empty function never has.
using CancellationCheck = std::function<bool()>;

inline constexpr std::int64_t stdoutLimitBytes = 8'388'608;
inline constexpr std::int64_t stderrLimitBytes = 1'048'576;

// The standard output of `command` (the executable's absolute path, then its arguments, no
// shell) as UTF-8 text, or the empty text when it is not valid UTF-8; nothing when the command
// could not run or did not succeed within `timeout` seconds. It runs with the environment's quiet
// variables (`CliToolEnvironment::quietVariables`).
[[nodiscard]] std::optional<std::string> runCapture(const std::vector<std::string>& command,
                                                    double timeout,
                                                    const CliToolEnvironment& environment,
                                                    const CancellationCheck& isCancelled = {});

// `script` run by the environment's login shell with "-lc", through `runCapture`.
[[nodiscard]] std::optional<std::string> runLoginShell(std::string_view script, double timeout,
                                                       const CliToolEnvironment& environment,
                                                       const CancellationCheck& isCancelled = {});

// The absolute path of the command `name` on the application's own search path, asked of the
// environment's "which" (3 s): its trimmed output, when that names an executable file. No login
// shell is involved.
[[nodiscard]] std::optional<std::string> which(std::string_view name,
                                               const CliToolEnvironment& environment,
                                               const CancellationCheck& isCancelled = {});

// The allocated bytes of the file or folder at `path`, counted up to the usual cap of 300,000
// entries; 0 when cancelled or missing. Never fails: what could not be counted is left out.
[[nodiscard]] std::uint64_t measuredSize(std::string_view path,
                                         const CancellationCheck& isCancelled = {});

}  // namespace corvane::CliToolInventory
