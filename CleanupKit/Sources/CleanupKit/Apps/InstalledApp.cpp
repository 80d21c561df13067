/*
 * Builds the application record and turns its two byte counts into display texts. The total is
 * clamped before it is formatted, and the split line first asks for the split components, so both
 * language variants appear or stay absent together. The overloads of the split line hand down to
 * each other: one adds the process's languages, the next settles English or Chinese, and the last
 * joins the text. No result is kept between calls.
 */
#include <limits>

#include <CleanupKit/Apps/AppBundle.hpp>
#include <CleanupKit/Apps/InstalledApp.hpp>
#include <PlatformKit/ByteCountFormatter.hpp>
#include <PlatformKit/Hashing.hpp>
#include <PlatformKit/PreferredLanguages.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane {
namespace {

std::string fileSizeText(std::uint64_t bytes) {
  return ByteCountFormatter::clampedString(bytes, ByteCountFormatter::CountStyle::file);
}

// A stored "en" or "zh-Hans" wins outright. Anything else, "system" included, falls through to the
// first preferred language, so "en_GB" gives English, while "fr" or an empty list gives Chinese.
bool usesEnglish(const UserDefaults& defaults, const std::vector<std::string>& languages) {
  const UserDefaults::Lookup<std::string> stored =
      defaults.string(InstalledApp::languageDefaultsKey);
  if (stored && *stored == "en") {
    return true;
  }
  if (stored && *stored == "zh-Hans") {
    return false;
  }
  return !languages.empty() && Text::lowercased(languages.front()).starts_with("en");
}

}  // namespace

// An application that was sized and really came to 0 bytes needs an explicit state, because 0 and
// 0 without one are taken as `pending`.
InstalledApp::InstalledApp(std::string name, std::string bundleIdentifier, std::string path,
                           std::string version, std::uint64_t bytes, std::uint64_t relatedBytes,
                           bool isSystemLocation, bool canTrashAppBundle,
                           std::optional<AppSizeState> sizeState)
    : name(std::move(name)),
      bundleIdentifier(std::move(bundleIdentifier)),
      path(std::move(path)),
      version(std::move(version)),
      bytes(bytes),
      relatedBytes(relatedBytes),
      sizeState(sizeState.value_or(bytes != 0 || relatedBytes != 0 ? AppSizeState::measured
                                                                   : AppSizeState::pending)),
      isSystemLocation(isSystemLocation),
      canTrashAppBundle(canTrashAppBundle) {}

std::uint64_t InstalledApp::totalBytes() const {
  // Comparing against the room left above `bytes` avoids forming a sum that could wrap: with
  // `bytes` at 2^64-3 the room is 2, so 2 related bytes still add up and 3 are clamped.
  const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - bytes;
  return relatedBytes > room ? std::numeric_limits<std::uint64_t>::max() : bytes + relatedBytes;
}

std::string InstalledApp::formattedSize() const {
  return fileSizeText(totalBytes());
}

std::optional<InstalledApp::SizeComponents> InstalledApp::formattedSizeComponents() const {
  // Only the related data decides, however large the bundle is: 52,428,800 bytes split, 52,428,799
  // do not.
  if (relatedBytes < sizeSplitThresholdBytes) {
    return std::nullopt;
  }
  return SizeComponents{fileSizeText(bytes), fileSizeText(relatedBytes)};
}

std::optional<std::string> InstalledApp::formattedSizeDetail(bool english) const {
  const std::optional<SizeComponents> parts = formattedSizeComponents();
  if (!parts) {
    return std::nullopt;
  }
  return english ? "App " + parts->app + " · Data " + parts->data
                 : "应用 " + parts->app + " · 数据 " + parts->data;
}

std::optional<std::string> InstalledApp::formattedSizeDetail(
    const UserDefaults& defaults, const std::vector<std::string>& preferredLanguages) const {
  return formattedSizeDetail(usesEnglish(defaults, preferredLanguages));
}

std::optional<std::string> InstalledApp::formattedSizeDetail(const UserDefaults& defaults) const {
  return formattedSizeDetail(defaults, PreferredLanguages::current());
}

std::optional<std::string> InstalledApp::iconFilePath() const {
  if (source.kind != AppSourceKind::bundle) {
    // Only an absolute path counts as a file here; a theme icon name such as "firefox" gives
    // nothing and is left for the caller to look up.
    return icon.starts_with('/') ? std::optional<std::string>(icon) : std::nullopt;
  }
  return AppBundle::iconFilePath(path);
}

}  // namespace corvane

// `program` is compared by equality but not mixed in here, so records differing only there share a
// hash and are told apart by equality. A field that equality ignores must not be added, or equal
// records could hash differently.
std::size_t std::hash<corvane::InstalledApp>::operator()(
    const corvane::InstalledApp& app) const noexcept {
  std::size_t seed = 0;
  corvane::hashCombine(seed, app.name);
  corvane::hashCombine(seed, app.bundleIdentifier);
  corvane::hashCombine(seed, app.path);
  corvane::hashCombine(seed, app.version);
  corvane::hashCombine(seed, app.bytes);
  corvane::hashCombine(seed, app.relatedBytes);
  corvane::hashCombine(seed, app.sizeState);
  corvane::hashCombine(seed, app.isSystemLocation);
  corvane::hashCombine(seed, app.canTrashAppBundle);
  corvane::hashCombine(seed, app.source.kind);
  corvane::hashCombine(seed, app.source.reference);
  corvane::hashCombine(seed, app.icon);
  return seed;
}
