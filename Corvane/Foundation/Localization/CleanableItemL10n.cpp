/*
 * Chooses the wording of a cleanup row by testing an item's special cases first and falling back
 * to the explanation of its pattern. The title, the description and the effect are worked out
 * separately, each with its own order of tests, and share explained() as the last resort. Leftover
 * Flatpak and Snap folders are recognised by path and get their own description and effect, while
 * their title takes the ordinary route. The key builders turn raw values and codes into
 * string-table keys.
 */
#include "Foundation/Localization/CleanableItemL10n.hpp"

#include <vector>

#include <CleanupKit/Apps/SandboxedAppFolders.hpp>
#include <CleanupKit/Model/ComposedTitles.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/RawRepresentable.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/TrashInfoFile.hpp>

#include "Foundation/Localization/CleanupItemL10n.hpp"

namespace corvane {
namespace {

constexpr std::string_view browserFallbackName = "Browser";
constexpr std::string_view titleSeparator = " \u00B7 ";

CleanupItemL10n::Result explained(const CleanableItem& item, Localizer& localizer,
                                  const PlatformContext& context) {
  // An entry of the Trash is named as it was before it went there, and explained as a Trash
  // entry whatever its name resembles.
  if (item.category == CleanupCategory::trash) {
    const CleanupItemL10n::Keys keys =
        CleanupItemL10n::keys(CleanupItemPatternKind::trash, item.category);
    // Without a recorded original path the title falls back to the item's present name; with
    // "/home/u/report.pdf" recorded it is "report.pdf".
    const std::optional<std::string> original = TrashInfoFile::originalPath(item.path);
    return {original ? Path::lastComponent(*original) : item.name, localizer.string(keys.what),
            localizer.string(keys.ifCleaned)};
  }
  // The view borrows the item's own string, which outlives the call below.
  std::optional<std::string_view> appName;
  if (item.appName) {
    appName = *item.appName;
  }
  return CleanupItemL10n::explain(item.name, item.path, item.category, appName, localizer, context);
}

// The application whose whole Flatpak or Snap folder a leftover item is; nothing for any other
// item.
std::optional<SandboxedApp> sandboxedLeftover(const CleanableItem& item,
                                              const PlatformContext& context) {
  if (item.category != CleanupCategory::orphans) {
    return std::nullopt;
  }
  const std::string home = Path::standardize(context.homeDirectory);
  std::optional<SandboxedApp> app = SandboxedAppFolders::owner(item.path, home);
  // Having an owner is not enough: the item must be the application's folder itself. An item at a
  // path inside that folder yields nothing here and keeps the ordinary explanation. The item's
  // path is standardized, as the home was above, so that a difference in spelling does not defeat
  // the comparison.
  if (!app || Path::standardize(item.path) != SandboxedAppFolders::folderOf(*app, home)) {
    return std::nullopt;
  }
  return app;
}

}  // namespace

// Raw values form the end of the keys here and in the next two functions, so renaming one calls
// for the same change in every language's string table.
std::string browserKindKey(BrowserDataKind kind) {
  return "cleanup.browser.kind." + std::string(rawValue(kind));
}

std::string browserWhatKey(BrowserDataKind kind) {
  return "cleanup.browser.what." + std::string(rawValue(kind));
}

std::string browserEffectKey(BrowserDataKind kind) {
  return "cleanup.browser.effect." + std::string(rawValue(kind));
}

std::string browserDetailKey(std::string_view detail) {
  return "cleanup.browser.detail." + std::string(detail);
}

std::string cleanupReasonKey(std::string_view code) {
  return "cleanup.reason." + std::string(code);
}

std::string aiToolsReasonKey(std::string_view code) {
  return "aitools.reason." + std::string(code);
}

std::string localizedDisplayTitle(const CleanableItem& item, Localizer& localizer,
                                  const PlatformContext& context) {
  // Both fields are needed, since the detail closes the title. Browser data without a detail is
  // titled by its category below.
  if (item.browserKind && item.browserDetail) {
    std::vector<std::string> parts = {
        item.appName ? *item.appName : std::string(browserFallbackName),
        localizer.string(browserKindKey(*item.browserKind)),
    };
    if (item.browserProfile) {
      parts.push_back(*item.browserProfile);
    }
    parts.push_back(localizer.string(browserDetailKey(*item.browserDetail)));
    std::string title = parts.front();
    // The first part already opens the title, so the loop starts at 1 and puts a separator before
    // each further part: three parts get two separators.
    for (std::size_t index = 1; index < parts.size(); ++index) {
      title += titleSeparator;
      title += parts[index];
    }
    return title;
  }
  // These categories return before the engine's title is looked at, so a longer engine title has
  // no effect on them.
  switch (item.category) {
    case CleanupCategory::temp:
    case CleanupCategory::aiApps:
    case CleanupCategory::trash:
      return explained(item, localizer, context).title;
    case CleanupCategory::installerPackages:
    case CleanupCategory::largeAppData:
      return item.pathIdentityTitle(context);
    default:
      break;
  }
  // The engine's own title when it says more than the name, unless the engine composed it in its
  // Chinese wording for an interface in another language.
  const std::string engineTitle = Text::trimmingWhitespaceAndNewlines(item.displayTitle);
  // A Chinese interface accepts composed titles, so the check for composition runs only for
  // another language.
  const bool foreignWording = localizer.language().current() != AppLanguage::chinese &&
                              ComposedTitles::isComposed(item, context);
  // The engine's title must be longer in characters, not bytes: a title of two Chinese characters
  // takes six UTF-8 bytes but still loses to a five-letter name. Trimming beforehand keeps
  // surrounding spaces from making a title look longer.
  if (!engineTitle.empty() && engineTitle != item.name && !foreignWording &&
      Text::characterCount(engineTitle) > Text::characterCount(item.name)) {
    return engineTitle;
  }
  return explained(item, localizer, context).title;
}

std::string localizedWhatIsIt(const CleanableItem& item, Localizer& localizer,
                              const PlatformContext& context) {
  // The kind alone is enough here, unlike in the title, because the description does not use the
  // detail.
  if (item.browserKind) {
    return localizer.string(browserWhatKey(*item.browserKind));
  }
  if (item.category == CleanupCategory::largeAppData) {
    const std::string_view key = item.isDirectory ? textKey("cleanup.large_item.folder.what")
                                                  : textKey("cleanup.large_item.file.what");
    return localizer.format(key, {item.homeRelativePath(context)});
  }
  if (item.category == CleanupCategory::installerPackages) {
    return localizer.string(textKey("cleanup.cat.installerPackages.what"));
  }
  // The proof that the application is gone.
  if (const std::optional<SandboxedApp> app = sandboxedLeftover(item, context)) {
    return localizer.format(app->kind == SandboxedApp::Kind::flatpak
                                ? textKey("cleanup.orphan.flatpak.what")
                                : textKey("cleanup.orphan.snap.what"),
                            {app->id});
  }
  return explained(item, localizer, context).what;
}

std::string localizedIfCleaned(const CleanableItem& item, Localizer& localizer,
                               const PlatformContext& context) {
  const std::string_view effect = item.ifCleaned;
  // The code is what follows the prefix: "cleanup_blocked:abc" looks up "cleanup.reason.abc".
  if (effect.starts_with(cleanupBlockedPrefix)) {
    return localizer.string(cleanupReasonKey(effect.substr(cleanupBlockedPrefix.size())));
  }
  if (item.browserKind) {
    return localizer.string(browserEffectKey(*item.browserKind));
  }
  if (effect.starts_with(aiCleanupBlockedPrefix)) {
    return localizer.string(aiToolsReasonKey(effect.substr(aiCleanupBlockedPrefix.size())));
  }
  // Tested after both refusal prefixes, so a leftover folder that was kept back shows the reason
  // instead of the effect of cleaning it.
  if (sandboxedLeftover(item, context)) {
    return localizer.string(textKey("cleanup.orphan.sandboxed.if"));
  }
  return explained(item, localizer, context).ifCleaned;
}

}  // namespace corvane
