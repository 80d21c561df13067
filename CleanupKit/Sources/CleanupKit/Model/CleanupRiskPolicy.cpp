#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <CleanupKit/Model/CleanupRiskPolicy.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::CleanupRiskPolicy {
namespace {

// Tools still in use and sensitive data, in the order they are tried.
// clang-format off
constexpr std::array<std::string_view, 42> activeTokens = {
    "colima", "lima", "orbstack", "podman", "rancher", "docker",
    "buildx", "containerd", "swiftpm", "org.swift.swiftpm", "cocoapods", "carthage",
    "geoservices", "mapkit", "cloudkit", "vortex", "quenlio", "speechmodel",
    "talvoro", "openai", "anthropic", "ollama", "lmstudio", "yuanbao",
    "wechat", "tencent", "com.tencent", "keychain", "password", "credential",
    "photoslibrary", "android", "gradle", "familycircle", "knowledge-agent", "crashreporter",
    "diagnosticreports", "com.microsoft.vscode", "jetbrains", "zoom.us", "discord", "telegram"};
// clang-format on

// clang-format off
constexpr std::array<std::string_view, 17> neverOrphanNames = {
    "cloudkit", "familycircle", "passkit", "askpermission", "callhistorytransactions",
    "callhistorydb", "com.crashlytics", "io.fabric", "homebrew", "pip", "yarn", "pnpm", "npm",
    "spotify", "steam", "slack", "discord"};

// Plain prefixes: nothing is required after them. The product's own identifier stands beside
// "com.corvane" so the product's own folders are never offered as leftovers.
constexpr std::array<std::string_view, 7> neverOrphanPrefixes = {
    "com.apple", "org.swift", "com.docker", "io.colima", "com.linguee", "com.corvane",
    PlatformContext::bundleIdentifier};
// clang-format on

constexpr std::uint32_t categoryMask(std::initializer_list<CleanupCategory> categories) {
  std::uint32_t mask = 0;
  for (const CleanupCategory category : categories) {
    mask |= std::uint32_t{1} << categoryIndex(category);
  }
  return mask;
}

constexpr std::uint32_t lowRiskBulkMask = categoryMask({
    CleanupCategory::userCache,
    CleanupCategory::systemLogs,
    CleanupCategory::userLogs,
    CleanupCategory::xcode,
    CleanupCategory::brew,
    CleanupCategory::node,
    CleanupCategory::temp,
    CleanupCategory::aiApps,
    CleanupCategory::docker,
    CleanupCategory::wallpaper,
    CleanupCategory::browsers,
});
static_assert(lowRiskBulkMask == (0x13F7 | (1u << 14)));

bool contains(std::string_view text, std::string_view needle) {
  return text.find(needle) != std::string_view::npos;
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> needles) {
  return std::ranges::any_of(needles,
                             [text](std::string_view needle) { return contains(text, needle); });
}

// `needle` + "/" occurs in `text`.
bool containsFollowedBySlash(std::string_view text, std::string_view needle) {
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + 1)) {
    if (at + needle.size() < text.size() && text[at + needle.size()] == '/') {
      return true;
    }
  }
  return false;
}

bool startsWithFollowedBy(std::string_view text, std::string_view prefix, char next) {
  return text.size() > prefix.size() && text.starts_with(prefix) && text[prefix.size()] == next;
}

// Each token with the "/" that starts a path component in front of it, built once.
const std::vector<std::string>& slashedTokens() {
  static const std::vector<std::string> slashed = [] {
    std::vector<std::string> made;
    made.reserve(activeTokens.size());
    for (const std::string_view token : activeTokens) {
      made.push_back("/" + std::string(token));
    }
    return made;
  }();
  return slashed;
}

// On a lower-cased name and path. The one short token ("lima") matches a path only as a whole
// component and a name only as the whole name or its first dot or dash part; longer tokens also
// match inside names and at the start of any path component.
bool matchesActiveToken(std::string_view name, std::string_view path) {
  const std::vector<std::string>& slashed = slashedTokens();
  for (std::size_t index = 0; index < activeTokens.size(); ++index) {
    const std::string_view token = activeTokens[index];
    const std::string_view component = slashed[index];
    if (name == token || startsWithFollowedBy(name, token, '.') ||
        startsWithFollowedBy(name, token, '-')) {
      return true;
    }
    if (token.size() > 4) {
      if (contains(name, token) || contains(path, component)) {
        return true;
      }
    } else if (path.ends_with(component) || containsFollowedBySlash(path, component)) {
      return true;
    }
  }
  return false;
}

CleanupRisk refineBrowserItem(std::string_view name, std::string_view path) {
  if (contains(name, "password") || contains(path, "login data")) {
    return CleanupRisk::skip;
  }
  if (containsAny(name, {"cookie", "history", "site"})) {
    return CleanupRisk::caution;
  }
  if (containsAny(name, {"cache", "缓存"})) {
    return CleanupRisk::rebuild;
  }
  return CleanupRisk::caution;
}

}  // namespace

CleanupRisk refine(std::string_view name, std::string_view path, CleanupCategory category,
                   CleanupRisk base) {
  if (base == CleanupRisk::skip) {
    return CleanupRisk::skip;
  }
  const std::string n = Text::lowercased(name);
  const std::string p = Text::lowercased(path);
  switch (category) {
    case CleanupCategory::trash:
    case CleanupCategory::aiApps:
    case CleanupCategory::docker:
    case CleanupCategory::installerPackages:
    case CleanupCategory::largeAppData:
    case CleanupCategory::orphans:
      return CleanupRisk::caution;
    case CleanupCategory::userCache:
      if (n.starts_with("com.apple.") || n == "geoservices" || matchesActiveToken(n, p)) {
        return CleanupRisk::caution;
      }
      return base;
    case CleanupCategory::xcode:
      if (n == "archives" || p.ends_with("/archives") || matchesActiveToken(n, p)) {
        return CleanupRisk::caution;
      }
      return base;
    case CleanupCategory::temp:
      if (n.starts_with("com.apple.") || contains(p, "coresimulator")) {
        return CleanupRisk::rebuild;
      }
      return CleanupRisk::caution;
    case CleanupCategory::browsers:
      return refineBrowserItem(n, p);
    case CleanupCategory::systemLogs:
    case CleanupCategory::userLogs:
    case CleanupCategory::wallpaper:
      return matchesActiveToken(n, p) ? CleanupRisk::caution : base;
    case CleanupCategory::brew:
    case CleanupCategory::node:
      return matchesActiveToken(n, p) ? CleanupRisk::rebuild : base;
  }
  return base;
}

bool isLowRiskBulkEligible(const CleanableItem& item) {
  const bool lowRisk = item.risk == CleanupRisk::safe || item.risk == CleanupRisk::rebuild;
  return lowRisk && (lowRiskBulkMask >> categoryIndex(item.category) & 1u) != 0;
}

bool shouldNeverListAsOrphan(std::string_view name, std::string_view path) {
  const std::string n = Text::lowercased(name);
  const std::string p = Text::lowercased(path);
  if (n.starts_with("com.apple.") || n.starts_with(".")) {
    return true;
  }
  if (matchesActiveToken(n, p)) {
    return true;
  }
  if (std::ranges::find(neverOrphanNames, std::string_view(n)) != neverOrphanNames.end()) {
    return true;
  }
  return std::ranges::any_of(neverOrphanPrefixes,
                             [&n](std::string_view prefix) { return n.starts_with(prefix); });
}

}  // namespace corvane::CleanupRiskPolicy
