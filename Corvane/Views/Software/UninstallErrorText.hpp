// Turns the failure strings of the uninstall paths (a code, optionally followed by ":" or "：" and
// an absolute path) into display entries: a text key, the path when the code's row keeps it and
// it is a clean absolute path, and whether something exists there to reveal. One table serves the
// application and command-line tool uninstall sheets and the privileged helper panel; a code it
// does not know gives "uninstall.error.unknown" and the raw text is never shown.
//
// Stateless; `entries` calls lstat once per kept path, so callers run it off the main thread.
#pragma once

#include <QList>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Views/Software/UninstallErrorValue.hpp"

namespace corvane::UninstallErrorText {

struct Entry {
  // Position of the failure string in the list, from 0.
  std::int64_t id = 0;
  std::string messageKey;
  std::optional<std::string> path;
  // The path, when something existed there while the entry was built.
  std::optional<std::string> revealPath;

  friend bool operator==(const Entry&, const Entry&) = default;
};

inline constexpr std::string_view unknownKey = "uninstall.error.unknown";

[[nodiscard]] std::vector<Entry> entries(const std::vector<std::string>& failures);

// `path` when it begins with one "/", is valid UTF-8 and holds no control or format character
// (Cc, Cf); else nothing.
[[nodiscard]] std::optional<std::string> validAbsolutePath(std::string_view path);
// `path` when it passes the path check and lstat succeeds (a dangling link counts).
[[nodiscard]] std::optional<std::string> existingPath(std::string_view path);

// Every message key of the table, the fallback included.
[[nodiscard]] std::vector<std::string> messageKeys();

// The entries as QML reads them, the messages looked up now.
[[nodiscard]] QList<UninstallErrorValue> values(const std::vector<Entry>& entries);

}  // namespace corvane::UninstallErrorText
