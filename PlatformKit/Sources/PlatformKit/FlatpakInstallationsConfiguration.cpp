// The files of /etc/flatpak/installations.d, read the way flatpak reads them.
#include <PlatformKit/DesktopEntry.hpp>
#include <PlatformKit/FlatpakInstallations.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

constexpr std::string_view installationGroup = "Installation \"";

// The id of an [Installation "<id>"] group; nothing for another group.
std::optional<std::string_view> installationId(std::string_view group) {
  // The prefix has 14 characters, so a valid group has at least 15; otherwise the opening quote
  // would also count as the closing one and the length below would wrap around. `Installation
  // "extra"` has 20 characters, leaving 20 - 14 - 1 = 5 for the id.
  if (!group.starts_with(installationGroup) || !group.ends_with('"') ||
      group.size() < installationGroup.size() + 1) {
    return std::nullopt;
  }
  return group.substr(installationGroup.size(), group.size() - installationGroup.size() - 1);
}

}  // namespace

std::optional<std::vector<FlatpakInstallations::Configured>> FlatpakInstallations::configuredIn(
    std::string_view text) {
  if (!Text::isValidUTF8(text)) {
    return std::nullopt;
  }
  std::vector<Configured> configured;
  bool inGroup = false;
  // The installation group being read, and whether it named a path yet.
  std::optional<std::string> id;
  bool hasPath = false;
  // True outside installation groups, which need no Path. It is asked when the next group begins,
  // before the state is reset, and once more after the last line, as no header follows the final
  // group.
  const auto groupIsUsable = [&] { return !id || hasPath; };
  while (const std::optional<std::string_view> next = DesktopEntry::takeSignificantLine(text)) {
    const std::string_view line = *next;
    if (line.front() == '[') {
      if (!line.ends_with(']') || !groupIsUsable()) {
        return std::nullopt;
      }
      inGroup = true;
      hasPath = false;
      id.reset();
      if (const std::optional<std::string_view> named =
              installationId(line.substr(1, line.size() - 2))) {
        if (named->empty()) {
          return std::nullopt;
        }
        id = std::string(*named);
      }
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inGroup || equals == std::string_view::npos || equals == 0) {
      return std::nullopt;
    }
    // Other keys are skipped, but only after the check above, so a malformed line makes the whole
    // file fail even in a group that is ignored.
    if (!id || KernelText::trimmed(line.substr(0, equals)) != "Path") {
      continue;
    }
    std::string path = DesktopEntry::unescapedString(KernelText::trimmed(line.substr(equals + 1)));
    // Tested after unescaping, on the same text that is stored.
    if (!path.starts_with('/')) {
      return std::nullopt;
    }
    configured.push_back({*id, std::move(path)});
    hasPath = true;
  }
  if (!groupIsUsable()) {
    return std::nullopt;
  }
  return configured;
}

}  // namespace corvane
