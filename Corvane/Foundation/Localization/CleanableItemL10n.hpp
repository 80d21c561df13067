// The texts a cleanup row shows for a scanned item, in the interface language: its title, what it
// is, and what cleaning it does or why it was kept back. Browser data, installer packages and
// large files have texts of their own; every other item is explained by its pattern kind
// (CleanupItemL10n). Pure; any thread.
#pragma once

#include <string>
#include <string_view>

#include <CleanupKit/Model/BrowserDataKind.hpp>
#include <CleanupKit/Model/CleanableItem.hpp>
#include <PlatformKit/PlatformContext.hpp>

#include "Foundation/Localization/L10n.hpp"

namespace corvane {

// The prefixes behind which the junk scan puts a refusal code in place of the effect text.
inline constexpr std::string_view cleanupBlockedPrefix = "cleanup_blocked:";
inline constexpr std::string_view aiCleanupBlockedPrefix = "ai_cleanup:";

// Browser data: [app or "Browser", kind title, profile when present, detail title] joined by
// " · "; temp and local AI items: the explained title; installer packages and large files: the
// item's path identity; otherwise the engine's title when it is longer than the name, else the
// explained title.
[[nodiscard]] std::string localizedDisplayTitle(const CleanableItem& item, Localizer& localizer,
                                                const PlatformContext& context);

[[nodiscard]] std::string localizedWhatIsIt(const CleanableItem& item, Localizer& localizer,
                                            const PlatformContext& context);

// A refusal code wins over everything: "cleanup.reason.<code>" for the cleanup engine's,
// "aitools.reason.<code>" for the AI tool guard's (browser data is checked between the two, as
// the guard never refuses browser data).
[[nodiscard]] std::string localizedIfCleaned(const CleanableItem& item, Localizer& localizer,
                                             const PlatformContext& context);

// The key families these texts compose.
[[nodiscard]] std::string browserKindKey(BrowserDataKind kind);    // "cleanup.browser.kind.<raw>"
[[nodiscard]] std::string browserWhatKey(BrowserDataKind kind);    // "cleanup.browser.what.<raw>"
[[nodiscard]] std::string browserEffectKey(BrowserDataKind kind);  // "cleanup.browser.effect.<raw>"
[[nodiscard]] std::string browserDetailKey(
    std::string_view detail);  // "cleanup.browser.detail.<token>"
[[nodiscard]] std::string cleanupReasonKey(std::string_view code);  // "cleanup.reason.<code>"
[[nodiscard]] std::string aiToolsReasonKey(std::string_view code);  // "aitools.reason.<code>"

}  // namespace corvane
