// What the machine's os-release file says about the installed operating system, so that screens
// and the assistant call this system by its own name ("Debian GNU/Linux") rather than a made-up
// one. The file is freedesktop's /etc/os-release, else /usr/lib/os-release; the folder is a
// parameter so tests read a fixture tree.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

struct OperatingSystemRelease {
  // What os-release itself assumes when a file gives no NAME.
  static constexpr std::string_view defaultName = "Linux";

  std::optional<std::string> name;        // NAME: "Debian GNU/Linux"
  std::optional<std::string> prettyName;  // PRETTY_NAME: "Debian GNU/Linux 12 (bookworm)"
  std::optional<std::string> versionID;   // VERSION_ID: "12"

  // The assignments of an os-release text: values unquoted (single or double quotes) with their
  // backslash escapes resolved; lines without "=", comments and empty values are passed over.
  [[nodiscard]] static OperatingSystemRelease parse(std::string_view text);

  // `etcFolder`/os-release, else usr/lib/os-release beside `etcFolder` (for "/etc":
  // "/usr/lib/os-release"); nothing known when neither can be read or `etcFolder` is empty.
  [[nodiscard]] static OperatingSystemRelease read(std::string_view etcFolder = "/etc");

  // The system's short name: NAME, else PRETTY_NAME; nothing when the file gave neither.
  [[nodiscard]] std::optional<std::string> shortName() const;
  // The system's full name: PRETTY_NAME, else NAME with VERSION_ID, else NAME; nothing when the
  // file gave neither.
  [[nodiscard]] std::optional<std::string> fullName() const;

  friend bool operator==(const OperatingSystemRelease&, const OperatingSystemRelease&) = default;
};

}  // namespace corvane
