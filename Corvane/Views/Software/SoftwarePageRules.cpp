/*
 * Reduces the software service to a few facts about one list kind and derives from them which
 * cards and lists the page shows. `content` works from those facts alone, while `activityTitle`
 * and `canResumeSizes` go back to the service for stage, count and size details. The remaining
 * functions turn one application, tool or tier into a text or a text key. Nothing is kept between
 * calls, so a caller has to ask again once the service has changed.
 */
#include "Views/Software/SoftwarePageRules.hpp"

#include <algorithm>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/ScanProgressL10n.hpp"

namespace corvane::SoftwarePageRules {

Facts Facts::of(const SoftwareService& service, SoftwareListKind kind) {
  if (kind == SoftwareListKind::cli) {
    return {.hasInventory = !service.cliTools().empty(),
            .isScanning = service.isCLILoading(),
            .status = service.cliScanJourney().status(),
            .inventoryError = service.cliLoadError()};
  }
  // Measuring sizes counts as scanning here, so the activity card stays up after the applications
  // are listed, until their sizes are done too.
  return {.hasInventory = !service.apps().empty(),
          .isScanning = service.isLoading() || service.isSizingApps(),
          .status = service.appScanJourney().status(),
          .inventoryError = service.loadError()};
}

bool showsEntry(const Facts& facts) {
  return !facts.hasInventory && !facts.isScanning && facts.status == ScanJourney::Status::idle &&
         !facts.inventoryError;
}

bool showsScanActivity(const Facts& facts) {
  return facts.isScanning || facts.status == ScanJourney::Status::stopped ||
         facts.inventoryError.has_value();
}

// The entry card excludes everything else: when it shows, `hasHint` is ignored.
Content content(const Facts& facts, bool hasHint) {
  if (showsEntry(facts)) {
    return {.entry = true};
  }
  // A filled list stays visible during a rescan or beside an error. An empty one appears only when
  // nothing is scanning and there is no error, as after a finished scan that found nothing.
  return {.activity = showsScanActivity(facts),
          .hint = hasHint,
          .error = facts.inventoryError.has_value(),
          .list = facts.hasInventory || (!facts.isScanning && !facts.inventoryError)};
}

bool canResumeSizes(const SoftwareService& service) {
  // Pending sizes alone are not enough: without the completed stage the list itself may be
  // partial, and the title then offers a rescan.
  return service.appScanJourney().completedIDs().contains("scan.stage.apps") &&
         std::ranges::any_of(service.apps(), [](const InstalledApp& app) {
           return app.sizeState == AppSizeState::pending;
         });
}

std::string activityTitle(const SoftwareService& service, SoftwareListKind kind) {
  const Facts facts = Facts::of(service, kind);
  if (facts.isScanning) {
    // Checked before the journey because `isScanning` is true for both phases. With 12 of 40 sizes
    // done, the arguments are 12 and 40.
    if (kind == SoftwareListKind::apps && service.isSizingApps()) {
      return L10n::format("software.size_progress",
                          {static_cast<std::int64_t>(service.completedSizeCount()),
                           static_cast<std::int64_t>(service.apps().size())});
    }
    const ScanJourney& journey =
        kind == SoftwareListKind::cli ? service.cliScanJourney() : service.appScanJourney();
    // Between stages, or before the first one, no stage is active and the waiting text stands in.
    return ScanProgressL10n::localize(journey.activeID().value_or("scan.waiting"));
  }
  return L10n::string(kind == SoftwareListKind::apps && canResumeSizes(service)
                          ? "scan.card.resume"
                          : "scan.card.rescan");
}

std::string sizeLabel(const InstalledApp& app, bool isSizingApps) {
  switch (app.sizeState) {
    case AppSizeState::measured:
      return Format::fileBytes(app.totalBytes());
    // A partial measurement is a lower bound, hence the sign before the amount.
    case AppSizeState::partial:
      return "≥ " + Format::fileBytes(app.totalBytes());
    case AppSizeState::unavailable:
      return L10n::string("software.size_unavailable");
    // Pending leaves the switch because its text also depends on whether a sizing run is under
    // way.
    case AppSizeState::pending:
      break;
  }
  return L10n::string(isSizingApps ? "software.size_waiting" : "software.size_not_measured");
}

std::string sizeDetail(const InstalledApp& app) {
  // Data of exactly the threshold already gets the split text.
  if (app.relatedBytes < InstalledApp::sizeSplitThresholdBytes) {
    return {};
  }
  return L10n::format("software.size_split",
                      {Format::fileBytes(app.bytes), Format::fileBytes(app.relatedBytes)});
}

// The order decides when several rules hold: a cleaned application shows as cleaned even if it is
// also in a system location.
AppTag appTag(const InstalledApp& app, bool cleaned, std::string_view ownBundleID) {
  if (cleaned) {
    return AppTag::cleaned;
  }
  // Without the empty check, an unknown own identifier would match an application that has none.
  if (!ownBundleID.empty() && app.bundleIdentifier == ownBundleID) {
    return AppTag::ownApp;
  }
  if (app.isSystemLocation || !app.canTrashAppBundle) {
    return AppTag::system;
  }
  return AppTag::none;
}

std::string_view tagKey(AppTag tag) {
  switch (tag) {
    case AppTag::cleaned:
      return textKey("software.cleaned_badge");
    case AppTag::ownApp:
      return textKey("software.current_app");
    case AppTag::system:
      return textKey("common.system");
    case AppTag::none:
      break;
  }
  return {};
}

std::string_view sourceTagKey(AppSourceKind kind) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when a kind is added.
  switch (kind) {
    case AppSourceKind::debianPackage:
      return textKey("software.source.package");
    case AppSourceKind::flatpak:
      return textKey("software.source.flatpak");
    case AppSourceKind::snap:
      return textKey("software.source.snap");
    case AppSourceKind::appImage:
      return textKey("software.source.appimage");
    case AppSourceKind::homeInstall:
      return textKey("software.source.home");
    case AppSourceKind::systemFolder:
    case AppSourceKind::unmanaged:
      return textKey("common.system");
    case AppSourceKind::bundle:
      break;
  }
  return {};
}

std::string_view protectedHelpKey(const InstalledApp& app) {
  if (app.canTrashAppBundle) {
    return {};
  }
  // The source picks the wording only; whether there is help at all was settled by
  // `canTrashAppBundle`.
  return app.source.kind == AppSourceKind::unmanaged ? textKey("software.unmanaged_help")
                                                     : textKey("software.protected_help");
}

std::string tierTotalText(const SoftwareTierGroup& group) {
  // One partly measured application makes the whole sum a lower bound. Pending or unavailable
  // sizes do not add the sign.
  const bool partial = std::ranges::any_of(
      group.apps, [](const InstalledApp& app) { return app.sizeState == AppSizeState::partial; });
  return (partial ? "≥ " : "") + Format::fileBytes(group.totalBytes());
}

std::string cliSubtitle(const CliTool& tool) {
  std::string subtitle = tool.packageId;
  if (!tool.bins.empty()) {
    std::string commands;
    // Five commands a, b, c, d, e give "a, b, c"; the rest are left out without a mark.
    for (std::size_t index = 0; index < std::min<std::size_t>(3, tool.bins.size()); ++index) {
      commands += (index == 0 ? "" : ", ") + tool.bins[index];
    }
    subtitle += " · " + commands;
  }
  if (!tool.agents.empty()) {
    subtitle += " · " + L10n::formatCounted("software.cli.agents_count",
                                            static_cast<std::int64_t>(tool.agents.size()),
                                            {static_cast<std::int64_t>(tool.agents.size())});
  }
  return subtitle;
}

std::string cliSizeText(std::uint64_t bytes) {
  return bytes > 0 ? Format::fileBytes(bytes) : "0 B";
}

}  // namespace corvane::SoftwarePageRules
