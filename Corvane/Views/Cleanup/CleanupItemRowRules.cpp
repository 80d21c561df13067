// Status tag, description lines and display paths of a cleanup preview row.
#include "Views/Cleanup/CleanupItemRowRules.hpp"

#include <PlatformKit/Path.hpp>
#include <PlatformKit/RawRepresentable.hpp>
#include <PlatformKit/TrashInfoFile.hpp>

#include "Foundation/Localization/CleanableItemL10n.hpp"
#include "Foundation/Localization/EngineValueL10n.hpp"

namespace corvane::CleanupItemRowRules {

// Builds the tag and the description texts of one cleanup item from its risk, its category and its
// `ifCleaned` code. The risk decides the tag first, and only a skipped item has its code looked
// at; the description tests that code by prefix, so one refusal can show in both. A Trash entry's
// original path is shortened by the same helper that callers may use for other paths. Nothing is
// kept between calls, so they can come in either order.
StatusTag statusTag(const CleanableItem& item, Localizer& localizer,
                    const PlatformContext& context) {
  const std::string riskKey = "cleanup.risk." + std::string(rawValue(item.risk));
  switch (item.risk) {
    case CleanupRisk::safe:
    case CleanupRisk::rebuild:
      return {riskKey, TagTone::success, localizedTip(item.risk, localizer)};
    case CleanupRisk::caution:
      return {riskKey, TagTone::warning, localizedTip(item.risk, localizer)};
    case CleanupRisk::skip:
      break;
  }
  // Codes are compared whole here but by prefix in `description`, so a blocked code with no case
  // of its own gets a refusal line there and the plain skip tag here.
  if (item.ifCleaned == "cleanup_blocked:inUse" || item.ifCleaned == "ai_cleanup:in_use") {
    return {"cleanup.tag.in_use", TagTone::warning, localizedIfCleaned(item, localizer, context)};
  }
  if (item.ifCleaned == "cleanup_blocked:permissionDenied") {
    return {"cleanup.tag.no_permission", TagTone::warning,
            localizedIfCleaned(item, localizer, context)};
  }
  return {riskKey, TagTone::tertiary, localizedTip(CleanupRisk::skip, localizer)};
}

Description description(const CleanableItem& item, Localizer& localizer,
                        const PlatformContext& context) {
  Description lines;
  const bool browser = item.category == CleanupCategory::browsers;
  lines.title = localizedDisplayTitle(item, localizer, context);
  lines.titleLines = browser ? 2 : 1;
  lines.location = item.homeRelativePath(context);
  // A Trash entry shows where it came from.
  if (item.category == CleanupCategory::trash) {
    // Without a recorded original path the item's own location, set above, stays.
    if (const std::optional<std::string> original = TrashInfoFile::originalPath(item.path)) {
      lines.location = homeRelative(*original, context.homeDirectory);
    }
  }
  const bool blocked = item.ifCleaned.starts_with(cleanupBlockedPrefix);
  if (blocked || item.ifCleaned.starts_with(aiCleanupBlockedPrefix)) {
    lines.refusal = localizedIfCleaned(item, localizer, context);
  }
  // A blocked browser item already has this same text as its refusal, and setting it here too
  // would show it twice.
  if (browser && !blocked) {
    lines.browserEffect = localizedIfCleaned(item, localizer, context);
  }
  const bool explainsWhat = item.category == CleanupCategory::installerPackages ||
                            item.category == CleanupCategory::largeAppData || browser ||
                            item.risk == CleanupRisk::caution;
  if (explainsWhat) {
    lines.whatItIs = localizedWhatIsIt(item, localizer, context);
  }
  // A rest left by a partial cleanup is a lower bound of 0 bytes: its size is unknown, not cut
  // short, and the row needs no reason for it.
  if (item.sizeIsLowerBound && item.bytes > 0) {
    lines.sizeNote = localizer.string("cleanup.size_lower_bound");
  }
  return lines;
}

std::string homeRelative(std::string_view path, std::string_view home) {
  std::string standardized = Path::standardizingPath(path, home);
  const std::string homePrefix = Path::standardize(home) + "/";
  // With home "/home/u" the prefix is "/home/u/", so "/home/u/a/b" gives "~/a/b", while
  // "/home/user2" does not match because of the slash. An empty standardised home leaves just "/",
  // which the size test rejects; otherwise any absolute path would pass as lying in the home
  // folder.
  if (homePrefix.size() > 1 && standardized.starts_with(homePrefix)) {
    return "~/" + standardized.substr(homePrefix.size());
  }
  return standardized;
}

}  // namespace corvane::CleanupItemRowRules
