/*
 * Judges identifiers and names as text, for the code that attributes folders to applications.
 * bundleIDMatches is the central test, and bundleIDAppearsInPath applies it to each component of a
 * path; looksLikeReverseDNS and the two word sets serve to hold back weaker matches by name. The
 * word sets are built on first use and shared afterwards. Comparisons work on lower-cased text, so
 * words added to the sets must be lower-case. Only containerMetadataIdentifier looks at the folder
 * itself.
 */
#include <algorithm>
#include <array>

#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Apps/Detail/ContainerMetadata.hpp>
#include <CleanupKit/Apps/MatchingString.hpp>
#include <CleanupKit/Detail/OwnershipText.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::AppOwnership {
namespace {

// Applies only when no known prefix is found: "foo.bar" has 7 characters and is refused,
// "foo.barb" has 8 and passes, while "com.x" is accepted by its prefix.
constexpr std::size_t minimumUnprefixedReverseDNSCharacters = 8;

// The closing dot belongs to the prefix: "apple.x" does not begin with "app.".
constexpr std::array<std::string_view, 7> reverseDNSPrefixes = {"com.", "org.", "net.",  "io.",
                                                                "ai.",  "app.", "group."};

bool isIdentifierPart(std::string_view part) {
  const std::optional<std::u32string> scalars = Text::scalars(Text::lowercased(part));
  // The emptiness test is needed because all_of holds for an empty range. Text that yields no
  // scalars is refused as well.
  return scalars && !scalars->empty() &&
         std::all_of(scalars->begin(), scalars->end(), [](char32_t scalar) {
           return scalar == U'-' || scalar == U'_' || Text::isAlphanumeric(scalar);
         });
}

}  // namespace

const NameSet& genericTokens() {
  static const NameSet tokens = [] {
    NameSet words = MatchingSegments::stopwords();
    words.insert({"vendor",  "application", "applications", "bundle",    "framework", "launcher",
                  "updater", "installer",   "uninstaller",  "extension", "plugin",    "daemon",
                  "xpc",     "login",       "agent",        "helper",    "service",   "services",
                  "app",     "apps",        "client",       "desktop",   "ui",        "gui",
                  "core",    "kit",         "google",       "microsoft", "apple",     "adobe",
                  "amazon",  "meta",        "common",       "shared",    "support",   "com",
                  "org",     "net",         "mac",          "macos",     "osx",       "ios",
                  "chrome",  "chromium",    "drive",        "drivefs",   "docs",      "slides",
                  "sheets",  "web",         "update",       "sdk",       "studio"});
    return words;
  }();
  return tokens;
}

const NameSet& vendorMegaFolderNames() {
  static const NameSet names = {"google",   "adobe",         "microsoft",  "apple",     "docker",
                                "steam",    "unity",         "epic games", "epicgames", "jetbrains",
                                "android",  "androidstudio", "mozilla",    "chromium",  "dropbox",
                                "onedrive", "icloud"};
  return names;
}

bool isGenericToken(std::string_view token) {
  const std::string lowered = Text::lowercased(token);
  // "Zoom" is generic by its 4 characters alone, "Studio" by its entry in the set.
  return Text::characterCount(lowered) < Detail::minimumKeyCharacters ||
         genericTokens().contains(lowered);
}

bool isVendorMegaFolder(std::string_view name) {
  // The whole name must be equal: "Epic Games" is a vendor folder, "Google Chrome" is not.
  return vendorMegaFolderNames().contains(Text::lowercased(name));
}

std::string bundleStem(std::string_view appPath) {
  std::string last = Path::lastComponent(appPath);
  const std::size_t dot = last.rfind('.');
  // A leading or closing dot starts no extension, so ".hidden" and "Foo." stay whole. Only the
  // last extension goes: "Foo 2.1.app" gives "Foo 2.1".
  if (dot != std::string::npos && dot > 0 && dot + 1 < last.size()) {
    last.erase(dot);
  }
  return last;
}

std::optional<std::string> containerMetadataIdentifier(std::string_view folder) {
  const PropertyValue::Dictionary metadata = Detail::metadataDictionary(folder);
  const auto identifier = metadata.find(containerMetadataIdentifierKey);
  if (identifier == metadata.end() || identifier->second.string() == nullptr) {
    return std::nullopt;
  }
  return *identifier->second.string();
}

bool bundleIDMatches(std::string_view folderName, std::string_view bundleID) {
  const std::string identifier = Text::lowercased(bundleID);
  if (Text::characterCount(identifier) < Detail::minimumKeyCharacters) {
    return false;
  }
  std::string name = Text::lowercased(folderName);
  // The order matters: "com.foo.bar.savedState.plist" loses both suffixes, but
  // "com.foo.bar.plist.savedState" keeps its ".plist".
  if (name.ends_with(".plist")) {
    name.resize(name.size() - std::string_view(".plist").size());
  }
  if (name.ends_with(".savedstate")) {
    name.resize(name.size() - std::string_view(".savedstate").size());
  }
  // The added dot keeps "com.foo.bar" from claiming "com.foo.barista" while still matching
  // "com.foo.bar.helper".
  if (name == identifier || name.starts_with(identifier + ".")) {
    return true;
  }
  const std::vector<std::string_view> identifierParts = Detail::splitDroppingEmpty(identifier, '.');
  const std::vector<std::string_view> nameParts = Detail::splitDroppingEmpty(name, '.');
  // An identifier of one part is barred from the search below, or "notes" would match
  // "com.other.notes".
  if (identifierParts.size() <= 1 || nameParts.size() < identifierParts.size()) {
    return false;
  }
  // For "com.foo.bar" in "group.com.foo.bar" the starts 0 and 1 are tried, and the second fits.
  // Parts are compared whole, never as fragments.
  for (std::size_t start = 0; start + identifierParts.size() <= nameParts.size(); ++start) {
    if (std::equal(identifierParts.begin(), identifierParts.end(), nameParts.begin() + start)) {
      return true;
    }
  }
  return false;
}

bool bundleIDAppearsInPath(std::string_view path, std::string_view bundleID) {
  if (Text::characterCount(Text::lowercased(bundleID)) < Detail::minimumKeyCharacters) {
    return false;
  }
  // Ancestors count too, so everything below a folder named by the identifier matches.
  for (const std::string_view part : Detail::splitDroppingEmpty(path, '/')) {
    if (bundleIDMatches(Text::lowercased(part), bundleID)) {
      return true;
    }
  }
  return false;
}

bool looksLikeReverseDNS(std::string_view name) {
  std::string_view stem = name;
  // Each suffix is tried on what the previous ones left, so more than one can be dropped.
  for (const std::string_view suffix : Detail::propertyListSuffixes) {
    if (Detail::endsWithIgnoringCase(stem, suffix)) {
      stem.remove_suffix(suffix.size());
    }
  }
  const std::vector<std::string_view> parts = Detail::splitDroppingEmpty(stem, '.');
  if (parts.size() < 2) {
    return false;
  }
  // Joining the non-empty parts again removes leading and doubled dots, so ".com.foo" is tested as
  // "com.foo" and meets its prefix.
  std::string joined;
  for (const std::string_view part : parts) {
    joined += joined.empty() ? "" : ".";
    joined += part;
  }
  const std::string lowered = Text::lowercased(joined);
  for (const std::string_view prefix : reverseDNSPrefixes) {
    if (lowered.starts_with(prefix)) {
      return true;
    }
  }
  // Reached only without a known prefix. A space is enough to refuse "My App.version", whereas
  // "com.foo bar" has already been accepted above.
  if (!std::all_of(parts.begin(), parts.end(), isIdentifierPart)) {
    return false;
  }
  return Text::characterCount(stem) >= minimumUnprefixedReverseDNSCharacters;
}

}  // namespace corvane::AppOwnership
