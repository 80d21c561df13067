// What the disk map page shows, derived from the disk map model and the page's state.
#include <QColor>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Views/DiskMap/DiskMapFormat.hpp"
#include "Views/DiskMap/DiskMapPageModel.hpp"
#include "Views/DiskMap/DiskMapPageRules.hpp"
#include "Views/DiskMap/DiskMapPalette.hpp"

namespace corvane {
namespace {

// Takes no localizer, unlike the helper of the same name in the page rules. The result is a
// QString for the view values, so makeHeader converts it back with toStdString before handing it
// to L10n::format.
QString fileBytes(std::uint64_t bytes) {
  return qtText(Format::fileBytes(bytes));
}

// Only the three colour channels are passed on, so the result is fully opaque by QColor's default
// alpha.
QColor color(const Rgba& rgba) {
  return QColor::fromRgbF(static_cast<float>(rgba.red), static_cast<float>(rgba.green),
                          static_cast<float>(rgba.blue));
}

QString l10n(std::string_view key) {
  return qtText(L10n::string(key));
}

// Gives the whole-disk scope and the "/" crumb the same name, because makeScopes and makeToolbar
// both take it from here.
std::string rootName(const DiskMapModel& model) {
  std::optional<std::string> overviewName;
  // The overview may describe a volume mounted elsewhere. Its name counts as the root's name only
  // when its mount path is "/"; otherwise the rule falls through to its next source.
  if (model.volumeOverview() && model.volumeOverview()->mountPath == "/") {
    overviewName = model.volumeOverview()->volumeName;
  }
  return DiskMapPageRules::rootVolumeName(model.mountedVolumes(), overviewName,
                                          model.operatingSystem());
}

}  // namespace

// The designated initializers here and below must keep the order in which the struct declares its
// fields, or the code does not compile.
DiskMapPageModel::ScanValues DiskMapPageModel::makeScan() const {
  return {.scanning = model_.isScanning(),
          .foreground = model_.isScanning() && !model_.isBackgroundRefresh(),
          .journey = CVScanJourney::from(model_.scanJourney()),
          .card = makeCard()};
}

DiskMapPageModel::VolumeValues DiskMapPageModel::makeVolume() const {
  return {.header = makeHeader(), .scopes = makeScopes()};
}

DiskMapPageModel::FolderValues DiskMapPageModel::makeFolder() const {
  FolderValues made;
  // The node is kept in a local so that the three builders below can take it by reference, and so
  // that all of them describe the same folder.
  const std::optional<DiskUsageNode> current = model_.current();
  made.hasCurrent = current.has_value();
  made.currentPath = model_.currentPath() ? qtText(*model_.currentPath()) : QString();
  made.hasEntries = !model_.presentation().entries().empty();
  // Without a current folder the toolbar, info and canvas message keep their defaults, and
  // hasCurrent tells the two cases apart.
  if (current) {
    made.toolbar = makeToolbar(*current);
    made.info = makeInfo(*current);
    made.canvasMessage = makeCanvasMessage(*current);
  }
  return made;
}

// Gathers the scan state into plain inputs so that the choice of texts and buttons stays in
// DiskMapPageRules::scanCard, which never sees the model. The result is then copied field by field
// into Qt types.
DiskMapScanCard DiskMapPageModel::makeCard() const {
  DiskMapPageRules::ScanCardInputs inputs;
  inputs.isScanning = model_.isScanning();
  inputs.isBackgroundRefresh = model_.isBackgroundRefresh();
  inputs.status = model_.scanJourney().status();
  inputs.activeID = model_.scanJourney().activeID();
  inputs.scannedEntries = model_.scannedEntries();
  inputs.liveScannedBytes = model_.liveScannedBytes();
  inputs.hasCurrent = model_.current().has_value();
  const DiskMapPageRules::ScanCard card = DiskMapPageRules::scanCard(inputs, Localizer::shared());
  return {.shown = card.shown,
          .compact = card.compact,
          .title = qtText(card.title),
          .detail = qtText(card.detail),
          .identifier = qtText(card.identifier),
          .startsScan = card.startsScan,
          .stops = card.stops};
}

DiskMapHeader DiskMapPageModel::makeHeader() const {
  DiskMapHeader made;
  const std::optional<DiskVolumeSpaceOverview>& volume = model_.volumeOverview();
  // With no overview the whole header stays at its defaults, and the list of mounted volumes stays
  // empty too, even if the model has some.
  if (!volume) {
    return made;
  }
  made.hasVolume = true;
  made.headline = qtText(L10n::format(
      "diskmap.volume.headline", {volume->volumeName, fileBytes(volume->usedBytes).toStdString(),
                                  fileBytes(volume->totalBytes).toStdString()}));
  made.freeText = qtText(DiskMapPageRules::freeSpaceText(
      volume->availableBytes, volume->purgeableBytes, Localizer::shared()));
  const DiskMapPageRules::BarWidths bar =
      DiskMapPageRules::barWidths(volume->totalBytes, volume->usedBytes, volume->purgeableBytes);
  // barWidths returns zeros both for a total of zero and for a volume with nothing used or
  // purgeable, so the bar's visibility is decided from the total. With a total of 500, 300 used
  // and 100 purgeable, the fractions are 0.6 and 0.2.
  made.showsBar = volume->totalBytes != 0;
  made.usedFraction = bar.used;
  made.purgeableFraction = bar.purgeable;
  for (const DiskVolumeSpaceOverview& mounted : model_.mountedVolumes()) {
    made.volumes.push_back({.mountPath = qtText(mounted.mountPath),
                            .title = qtText(mounted.volumeName) + " (" +
                                     fileBytes(mounted.usedBytes) + " / " +
                                     fileBytes(mounted.totalBytes) + ")"});
  }
  return made;
}

DiskMapScopes DiskMapPageModel::makeScopes() const {
  const DiskScanScopeKind kind = model_.scopeKind();
  const std::optional<std::string>& custom = model_.customScopeURL();
  return {
      .kind = kind == DiskScanScopeKind::wholeDisk ? DiskMapScope::WholeDisk
              : kind == DiskScanScopeKind::home    ? DiskMapScope::Home
                                                   : DiskMapScope::Custom,
      .wholeDisk = qtText(L10n::format("diskmap.scope.whole_disk", {rootName(model_)})),
      .home = l10n("diskmap.scope.home"),
      .custom = qtText(DiskMapPageRules::customScopeTitle(kind == DiskScanScopeKind::custom, custom,
                                                          Localizer::shared())),
      .customTooltip = custom ? qtText(*custom) : l10n("diskmap.scope.custom"),
  };
}

DiskMapToolbarValue DiskMapPageModel::makeToolbar(const DiskUsageNode& current) const {
  DiskMapToolbarValue made;
  // Passed to the crumb rule, which disables navigation during a foreground scan but leaves it
  // working during a background refresh.
  const bool foreground = model_.isScanning() && !model_.isBackgroundRefresh();
  for (const DiskMapPageRules::Crumb& crumb : DiskMapPageRules::crumbs(
           model_.breadcrumbs(), model_.currentPath(), foreground, rootName(model_))) {
    made.crumbs.push_back({.path = qtText(crumb.path),
                           .title = qtText(crumb.title),
                           .current = crumb.current,
                           .enabled = crumb.enabled,
                           .chevron = crumb.chevron});
  }
  const DiskMapPresentation& presentation = model_.presentation();
  const std::int64_t zeroCount = presentation.zeroCount;
  // Counts all children of the model, not the rows makeList shows, so the display limit does not
  // change this number.
  const auto childCount = static_cast<std::int64_t>(model_.children().size());
  made.summary = qtText(DiskMapPageRules::sizeSummary(current, presentation, Localizer::shared()));
  made.childCount = qtText(L10n::formatCounted("diskmap.summary", childCount, {childCount}));
  // zeroItems stays empty when there are no such items.
  if (zeroCount > 0) {
    made.zeroItems = qtText(L10n::formatCounted("diskmap.zero_items", zeroCount, {zeroCount}));
  }
  // A stopped journey hides the toolbar's rescan button; for that status the scan card is shown
  // and itself starts a scan.
  made.showsRescan = model_.scanJourney().status() != ScanJourney::Status::stopped;
  return made;
}

// The volume rows need a volume overview, while the path, the issue line and the explanation of
// unaccounted space are filled without one. Rows appear in the order of the calls to `row`.
DiskMapInfo DiskMapPageModel::makeInfo(const DiskUsageNode& current) const {
  DiskMapInfo made;
  const std::uint64_t unaccounted = model_.presentation().unaccountedBytes;
  const auto row = [&made](std::string_view key, std::uint64_t bytes) {
    made.rows.push_back({.label = l10n(key), .value = fileBytes(bytes)});
  };
  if (const std::optional<DiskVolumeSpaceOverview>& volume = model_.volumeOverview()) {
    row("diskmap.info.volume_total", volume->totalBytes);
    row("diskmap.info.volume_used", volume->usedBytes);
    row("diskmap.info.scanned_files", current.allocatedBytes);
    if (unaccounted != 0) {
      row("diskmap.unaccounted_space", unaccounted);
    }
    // Any non-zero amount gets a row here, whereas the header text mentions purgeable space only
    // from purgeableShownFrom. With 10 MiB purgeable, the info lists it and the header does not.
    if (volume->purgeableBytes != 0) {
      row("diskmap.info.purgeable", volume->purgeableBytes);
    }
    row("diskmap.info.available", volume->availableBytes);
  }
  made.path = qtText(current.path);
  made.issues = qtText(DiskMapPageRules::issueLine(current.issues, Localizer::shared()));
  if (unaccounted != 0) {
    made.unaccountedDetail = l10n("diskmap.unaccounted_detail");
  }
  return made;
}

// Explains an empty canvas in one of three ways: there are children but none has an area to draw,
// there are none at all, or there are none and the folder has recorded issues. The list is offered
// only in the first case, where it has rows to show.
DiskMapCanvasMessage DiskMapPageModel::makeCanvasMessage(const DiskUsageNode& current) const {
  const bool hasChildren = !model_.children().empty();
  std::string_view explanation = "diskmap.zero_explanation";
  if (!hasChildren) {
    explanation = current.issues.empty() ? "diskmap.no_children" : "diskmap.no_readable_children";
  }
  return {.title = l10n("diskmap.no_area"),
          .explanation = l10n(explanation),
          .offersList = hasChildren};
}

DiskMapPageModel::ListValues DiskMapPageModel::makeList() const {
  ListValues made;
  const std::optional<DiskUsageNode> current = model_.current();
  const std::vector<DiskUsageNode>& children = model_.children();
  // The rule caps the row count at the number of children, which keeps the index in the loop below
  // within the vector. Rows keep the model's order, so a lower limit cuts off the end.
  const DiskMapPageRules::ListRows shown =
      DiskMapPageRules::listRows(children.size(), displayLimit_);
  for (std::size_t index = 0; index < shown.shown; ++index) {
    const DiskUsageNode& node = children[index];
    made.rows.push_back({
        .path = qtText(node.path),
        .name = qtText(node.name()),
        .symbol = node.isSymbolicLink ? "link"
                  : node.isDirectory  ? "folder"
                                      : "doc",
        .isDirectory = node.isDirectory,
        .sizeText = qtText(
            DiskMapFormat::size(static_cast<double>(node.allocatedBytes), node.hasTruncatedWalk())),
        .swatch = color(DiskMapPalette::pathSwatch(node.path)),
        .selected = selectedPath_ == node.path,
        .revealLabel = qtText(L10n::format("diskmap.reveal_item", {node.name()})),
    });
  }
  const std::uint64_t unaccounted = model_.presentation().unaccountedBytes;
  made.extras.showsUnaccounted = unaccounted != 0;
  // The text and swatch are filled even for zero bytes; showsUnaccounted decides whether they
  // count.
  made.extras.unaccountedText = fileBytes(unaccounted);
  made.extras.unaccountedSwatch = color(DiskMapPalette::unaccountedSwatch());
  // The empty text needs a current folder, because its wording depends on that folder's issues. It
  // uses the same two keys as makeCanvasMessage, so both views explain an empty folder alike.
  if (children.empty() && current) {
    made.extras.emptyText =
        l10n(current->issues.empty() ? "diskmap.no_children" : "diskmap.no_readable_children");
  }
  made.extras.showsMore = shown.showsMore;
  return made;
}

// Returns a hidden strip when there is no current folder, since the rule needs one to fall back
// on. With a folder, the rule still hides the strip while nothing is selected or hovered.
DiskMapHud DiskMapPageModel::makeHud() const {
  const std::optional<DiskUsageNode> current = model_.current();
  if (!current) {
    return {};
  }
  const DiskMapPageRules::Hud made = DiskMapPageRules::hud(
      selectedPath_, hoveredID_, model_.presentation(), model_.snapshot().get(), *current,
      homePath_, Localizer::shared(), percentLocale_);
  return {.shown = made.shown,
          .pinned = made.pinned,
          .swatch = color(made.swatch),
          .symbol = qtText(made.symbol),
          .title = qtText(made.title),
          .sizeText = qtText(made.sizeText),
          .location = qtText(made.location),
          .path = qtText(made.path)};
}

}  // namespace corvane
