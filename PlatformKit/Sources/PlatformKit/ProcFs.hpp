// Facts about running processes that every engine reads the same way from /proc: the list of
// processes, each one's owner, program and parent, and the fields of its stat and status files.
// The /proc root is a parameter, so tests use fixture trees.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <PlatformKit/PlatformError.hpp>

namespace corvane::ProcFs {

// The user ids of the "Uid:" line of /proc/<pid>/status.
struct UserIds {
  uid_t real = 0;
  uid_t effective = 0;

  bool operator==(const UserIds&) const = default;
};

// A /proc/<pid>/stat line cut where the command ends. The command may hold blanks and
// parentheses, so it runs from the first "(" to the last ")".
struct StatLine {
  std::int32_t pid = 0;
  std::string_view command;
  // The blank-separated fields after the command, from the state (field 3 of the line) on.
  std::vector<std::string_view> fields;

  bool operator==(const StatLine&) const = default;
};

// The process ids listed in `procRoot` (its numeric entries above 0), ascending. Fails when the
// folder cannot be opened or read to its end, which callers that must tell "no processes" from
// "no listing" rely on.
[[nodiscard]] Result<std::vector<std::int32_t>> processIdentifiers(std::string_view procRoot);

// The owner of the entry /proc/<pid>, which is the user the process runs as; nothing when the
// process is gone.
[[nodiscard]] std::optional<uid_t> owner(std::string_view procRoot, std::int32_t pid);

// The program `pid` runs as the kernel names it: the text of /proc/<pid>/exe, without the
// " (deleted)" mark of a program replaced or removed since it started. Nothing when the link
// cannot be read: the process is gone, is a kernel thread, or belongs to another user.
[[nodiscard]] std::optional<std::string> executableLink(std::string_view procRoot,
                                                        std::int32_t pid);

// The path of the program `pid` runs: its absolute executableLink with symbolic links resolved;
// nothing when there is no such link.
[[nodiscard]] std::optional<std::string> executablePath(std::string_view procRoot,
                                                        std::int32_t pid);

// The real and effective user of `pid`; nothing when its status cannot be read or parsed.
[[nodiscard]] std::optional<UserIds> userIds(std::string_view procRoot, std::int32_t pid);

// The "Uid:" line of a /proc/<pid>/status text; nothing when missing or malformed.
[[nodiscard]] std::optional<UserIds> parseUserIds(std::string_view statusText);

// The parent of `pid` from its stat file; nothing when it cannot be read or parsed.
[[nodiscard]] std::optional<std::int32_t> parentProcessIdentifier(std::string_view procRoot,
                                                                  std::int32_t pid);

// The parent process id (field 4) of a /proc/<pid>/stat text: 0 for the processes the kernel
// starts itself; nothing when it is missing or malformed.
[[nodiscard]] std::optional<std::int32_t> parseParentProcessIdentifier(std::string_view statText);

// The stat line's process id, command and remaining fields, as views into `statText`; nothing
// without a decimal process id before a parenthesised command.
[[nodiscard]] std::optional<StatLine> parseStatLine(std::string_view statText);

// A /proc/<pid>/stat text is a kernel thread's: PF_KTHREAD is among its flags (field 9). Nothing
// when the flags are missing or malformed.
[[nodiscard]] std::optional<bool> parseIsKernelThread(std::string_view statText);

// The process ids of the "NSpid:" line of a /proc/<pid>/status text: the one this /proc shows
// first, the one its innermost PID namespace (a sandbox's) gives it last. Empty when the line is
// missing or malformed.
[[nodiscard]] std::vector<std::int32_t> parseNamespaceIdentifiers(std::string_view statusText);

}  // namespace corvane::ProcFs
