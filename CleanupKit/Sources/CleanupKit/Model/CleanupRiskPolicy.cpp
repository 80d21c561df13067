/*
 * Settles how risky an item is, whether the low-risk bulk action may select it, and which names
 * must not be offered as leftovers. `refine` turns a base risk into the final one by category,
 * name and path; `isLowRiskBulkEligible` then reads that final risk from the item, so it has to
 * run afterwards. `refine` and `shouldNeverListAsOrphan` share the active-token matcher and
 * lower-case their input first, so the tokens, names and prefixes in the tables must be written in
 * lower case.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <CleanupKit/Detail/TokenIndex.hpp>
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
  // Bit n stands for the category with index n: xcode, index 4, sets 0x10.
  std::uint32_t mask = 0;
  for (const CleanupCategory category : categories) {
    mask |= std::uint32_t{1} << categoryIndex(category);
  }
  return mask;
}

// Leaves out trash, installerPackages, largeAppData and orphans. The aiApps and docker bits alone
// admit nothing that went through `refine`, which gives those categories caution or skip.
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
// Pins the bits to the enum order: moving an enumerator or editing the list stops the build until
// this value is revisited. 0x13F7 covers indexes 0 to 2, 4 to 9 and 12; browsers adds 14.
static_assert(lowRiskBulkMask == (0x13F7 | (1u << 14)));

bool contains(std::string_view text, std::string_view needle) {
  return text.find(needle) != std::string_view::npos;
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> needles) {
  return std::ranges::any_of(needles,
                             [text](std::string_view needle) { return contains(text, needle); });
}

// Tokens of at most this length match a path only as a whole component, and a name only as the
// whole name or its first dot or dash part.
constexpr std::size_t shortTokenLength = 4;

// Built on first use and then shared by all calls.
const Detail::TokenIndex& activeTokenIndex() {
  static const Detail::TokenIndex index(activeTokens);
  return index;
}

// On a lower-cased name and path. The one short token ("lima") matches a path only as a whole
// component and a name only as the whole name or its first dot or dash part; longer tokens also
// match inside names and at the start of any path component.
bool matchesActiveToken(std::string_view name, std::string_view path) {
  const Detail::TokenIndex& index = activeTokenIndex();
  // Tries each position, so "docker" is found inside "mydockerapp". The short token counts only at
  // position 0 with an end, dot or dash behind it: "lima-cache" matches, "climate" and "limabean"
  // do not.
  for (std::size_t at = 0; at < name.size(); ++at) {
    const bool matched = index.anyStartingAt(name, at, [&](std::uint8_t, std::string_view token) {
      if (token.size() > shortTokenLength) {
        return true;
      }
      const std::size_t end = token.size();
      return at == 0 && (end == name.size() || name[end] == '.' || name[end] == '-');
    });
    if (matched) {
      return true;
    }
  }
  // Only text right after a slash is tried: "/x/docker-data" matches but "/x/mydocker" does not.
  // The short token must fill the component, so "/x/lima/y" matches and "/x/lima-vm" does not.
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
       slash = path.find('/', slash + 1)) {
    const std::size_t at = slash + 1;
    const bool matched = index.anyStartingAt(path, at, [&](std::uint8_t, std::string_view token) {
      const std::size_t end = at + token.size();
      return token.size() > shortTokenLength || end == path.size() || path[end] == '/';
    });
    if (matched) {
      return true;
    }
  }
  return false;
}

// Expects lower-cased input. The most sensitive kind is tested first, so a name with both "cookie"
// and "cache" gets caution rather than rebuild. Unrecognised names also get caution.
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
  // Skip is final; no category rule below may soften it.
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
      // Archives are builds the user chose to keep, not output the next compile restores. The path
      // test catches the folder itself, not entries inside it.
      if (n == "archives" || p.ends_with("/archives") || matchesActiveToken(n, p)) {
        return CleanupRisk::caution;
      }
      return base;
    case CleanupCategory::temp:
      // The base risk is ignored here: even a safe one becomes caution unless the name or path
      // marks the entry as Apple's or the simulator's.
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
      // Can lower as well as raise: on an active token, both caution and safe become rebuild.
      return matchesActiveToken(n, p) ? CleanupRisk::rebuild : base;
  }
  return base;
}

bool isLowRiskBulkEligible(const CleanableItem& item) {
  const bool lowRisk = item.risk == CleanupRisk::safe || item.risk == CleanupRisk::rebuild;
  // The shift binds tighter than `&`, so this reads the category's own bit: browsers, index 14,
  // gives 1 and orphans, index 13, gives 0.
  return lowRisk && (lowRiskBulkMask >> categoryIndex(item.category) & 1u) != 0;
}

// One matching rule is enough to keep an entry off the list. The path counts only through the
// active tokens; the other rules look at the name.
bool shouldNeverListAsOrphan(std::string_view name, std::string_view path) {
  const std::string n = Text::lowercased(name);
  const std::string p = Text::lowercased(path);
  if (n.starts_with("com.apple.") || n.starts_with(".")) {
    return true;
  }
  if (matchesActiveToken(n, p)) {
    return true;
  }
  // Whole names only: "pip" is held back here, "pip-tools" is not.
  if (std::ranges::find(neverOrphanNames, std::string_view(n)) != neverOrphanNames.end()) {
    return true;
  }
  return std::ranges::any_of(neverOrphanPrefixes,
                             [&n](std::string_view prefix) { return n.starts_with(prefix); });
}

}  // namespace corvane::CleanupRiskPolicy
