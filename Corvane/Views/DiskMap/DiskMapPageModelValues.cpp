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

QString fileBytes(std::uint64_t bytes) {
  return qtText(Format::fileBytes(bytes));
}

QColor color(const Rgba& rgba) {
  return QColor::fromRgbF(static_cast<float>(rgba.red), static_cast<float>(rgba.green),
                          static_cast<float>(rgba.blue));
}

QString l10n(std::string_view key) {
  return qtText(L10n::string(key));
}

std::string rootName(const DiskMapModel& model) {
  std::optional<std::string> overviewName;
  if (model.volumeOverview() && model.volumeOverview()->mountPath == "/") {
    overviewName = model.volumeOverview()->volumeName;
  }
  return DiskMapPageRules::rootVolumeName(model.mountedVolumes(), overviewName,
                                          model.operatingSystem());
}

}  // namespace

QVariantMap DiskMapPageModel::card() const {
  DiskMapPageRules::ScanCardInputs inputs;
  inputs.isScanning = model_.isScanning();
  inputs.isBackgroundRefresh = model_.isBackgroundRefresh();
  inputs.status = model_.scanJourney().status();
  inputs.activeID = model_.scanJourney().activeID();
  inputs.scannedEntries = model_.scannedEntries();
  inputs.liveScannedBytes = model_.liveScannedBytes();
  inputs.hasCurrent = hasCurrent();
  const DiskMapPageRules::ScanCard card = DiskMapPageRules::scanCard(inputs, Localizer::shared());
  return {{"shown", card.shown},
          {"compact", card.compact},
          {"title", qtText(card.title)},
          {"detail", qtText(card.detail)},
          {"identifier", qtText(card.identifier)},
          {"startsScan", card.startsScan},
          {"stops", card.stops}};
}

QVariantMap DiskMapPageModel::header() const {
  QVariantMap made{{"hasVolume", false}};
  const std::optional<DiskVolumeSpaceOverview>& volume = model_.volumeOverview();
  if (!volume) {
    return made;
  }
  made["hasVolume"] = true;
  made["headline"] = qtText(L10n::format(
      "diskmap.volume.headline", {volume->volumeName, fileBytes(volume->usedBytes).toStdString(),
                                  fileBytes(volume->totalBytes).toStdString()}));
  made["freeText"] = qtText(DiskMapPageRules::freeSpaceText(
      volume->availableBytes, volume->purgeableBytes, Localizer::shared()));
  const DiskMapPageRules::BarWidths bar =
      DiskMapPageRules::barWidths(volume->totalBytes, volume->usedBytes, volume->purgeableBytes);
  made["showsBar"] = volume->totalBytes != 0;
  made["usedFraction"] = bar.used;
  made["purgeableFraction"] = bar.purgeable;
  QVariantList volumes;
  for (const DiskVolumeSpaceOverview& mounted : model_.mountedVolumes()) {
    volumes.push_back(
        QVariantMap{{"mountPath", qtText(mounted.mountPath)},
                    {"title", qtText(mounted.volumeName) + " (" + fileBytes(mounted.usedBytes) +
                                  " / " + fileBytes(mounted.totalBytes) + ")"}});
  }
  made["volumes"] = volumes;
  return made;
}

QVariantMap DiskMapPageModel::scopes() const {
  const DiskScanScopeKind kind = model_.scopeKind();
  const std::optional<std::string>& custom = model_.customScopeURL();
  return {
      {"kind", kind == DiskScanScopeKind::wholeDisk ? "wholeDisk"
               : kind == DiskScanScopeKind::home    ? "home"
                                                    : "custom"},
      {"wholeDisk", qtText(L10n::format("diskmap.scope.whole_disk", {rootName(model_)}))},
      {"home", l10n("diskmap.scope.home")},
      {"custom", qtText(DiskMapPageRules::customScopeTitle(kind == DiskScanScopeKind::custom,
                                                           custom, Localizer::shared()))},
      {"customTooltip", custom ? qtText(*custom) : l10n("diskmap.scope.custom")},
  };
}

QVariantMap DiskMapPageModel::toolbar() const {
  const std::optional<DiskUsageNode> current = model_.current();
  if (!current) {
    return {};
  }
  QVariantList trail;
  for (const DiskMapPageRules::Crumb& crumb : DiskMapPageRules::crumbs(
           model_.breadcrumbs(), model_.currentPath(), isForegroundScan(), rootName(model_))) {
    trail.push_back(QVariantMap{{"path", qtText(crumb.path)},
                                {"title", qtText(crumb.title)},
                                {"current", crumb.current},
                                {"enabled", crumb.enabled},
                                {"chevron", crumb.chevron}});
  }
  const DiskMapPresentation& presentation = model_.presentation();
  const std::int64_t zeroCount = presentation.zeroCount;
  return {
      {"crumbs", trail},
      {"summary",
       qtText(DiskMapPageRules::sizeSummary(*current, presentation, Localizer::shared()))},
      {"childCount", qtText(L10n::formatCounted(
                         "diskmap.summary", static_cast<std::int64_t>(model_.children().size()),
                         {static_cast<std::int64_t>(model_.children().size())}))},
      {"zeroItems", zeroCount > 0
                        ? qtText(L10n::formatCounted("diskmap.zero_items", zeroCount, {zeroCount}))
                        : QString()},
      {"showsRescan", model_.scanJourney().status() != ScanJourney::Status::stopped},
  };
}

QVariantMap DiskMapPageModel::info() const {
  const std::optional<DiskUsageNode> current = model_.current();
  if (!current) {
    return {};
  }
  const std::uint64_t unaccounted = model_.presentation().unaccountedBytes;
  QVariantList rows;
  const auto row = [&rows](std::string_view key, std::uint64_t bytes) {
    rows.push_back(QVariantMap{{"label", l10n(key)}, {"value", fileBytes(bytes)}});
  };
  if (const std::optional<DiskVolumeSpaceOverview>& volume = model_.volumeOverview()) {
    row("diskmap.info.volume_total", volume->totalBytes);
    row("diskmap.info.volume_used", volume->usedBytes);
    row("diskmap.info.scanned_files", current->allocatedBytes);
    if (unaccounted != 0) {
      row("diskmap.unaccounted_space", unaccounted);
    }
    if (volume->purgeableBytes != 0) {
      row("diskmap.info.purgeable", volume->purgeableBytes);
    }
    row("diskmap.info.available", volume->availableBytes);
  }
  return {{"path", qtText(current->path)},
          {"rows", rows},
          {"issues", qtText(DiskMapPageRules::issueLine(current->issues, Localizer::shared()))},
          {"unaccountedDetail", unaccounted != 0 ? l10n("diskmap.unaccounted_detail") : QString()}};
}

QVariantMap DiskMapPageModel::canvasMessage() const {
  const std::optional<DiskUsageNode> current = model_.current();
  if (!current) {
    return {};
  }
  const bool hasChildren = !model_.children().empty();
  std::string_view explanation = "diskmap.zero_explanation";
  if (!hasChildren) {
    explanation = current->issues.empty() ? "diskmap.no_children" : "diskmap.no_readable_children";
  }
  return {{"title", l10n("diskmap.no_area")},
          {"explanation", l10n(explanation)},
          {"offersList", hasChildren}};
}

QVariantList DiskMapPageModel::listRows() const {
  QVariantList rows;
  const std::vector<DiskUsageNode>& children = model_.children();
  const DiskMapPageRules::ListRows shown =
      DiskMapPageRules::listRows(children.size(), displayLimit_);
  for (std::size_t index = 0; index < shown.shown; ++index) {
    const DiskUsageNode& node = children[index];
    const QString name = qtText(node.name());
    rows.push_back(QVariantMap{
        {"path", qtText(node.path)},
        {"name", name},
        {"symbol", node.isSymbolicLink ? "link"
                   : node.isDirectory  ? "folder"
                                       : "doc"},
        {"isDirectory", node.isDirectory},
        {"sizeText", qtText(DiskMapFormat::size(static_cast<double>(node.allocatedBytes),
                                                node.hasTruncatedWalk()))},
        {"swatch", color(DiskMapPalette::pathSwatch(node.path))},
        {"selected", selectedPath_ == node.path},
        {"revealLabel", qtText(L10n::format("diskmap.reveal_item", {node.name()}))},
    });
  }
  return rows;
}

QVariantMap DiskMapPageModel::listExtras() const {
  const std::optional<DiskUsageNode> current = model_.current();
  const std::vector<DiskUsageNode>& children = model_.children();
  const std::uint64_t unaccounted = model_.presentation().unaccountedBytes;
  QString empty;
  if (children.empty() && current) {
    empty = l10n(current->issues.empty() ? "diskmap.no_children" : "diskmap.no_readable_children");
  }
  return {{"showsUnaccounted", unaccounted != 0},
          {"unaccountedText", fileBytes(unaccounted)},
          {"unaccountedSwatch", color(DiskMapPalette::unaccountedSwatch())},
          {"emptyText", empty},
          {"showsMore", DiskMapPageRules::listRows(children.size(), displayLimit_).showsMore}};
}

QVariantMap DiskMapPageModel::hud() const {
  const std::optional<DiskUsageNode> current = model_.current();
  if (!current) {
    return {{"shown", false}};
  }
  const DiskMapPageRules::Hud made = DiskMapPageRules::hud(
      selectedPath_, hoveredID_, model_.presentation(), model_.snapshot().get(), *current,
      homePath_, Localizer::shared(), percentLocale_);
  return {{"shown", made.shown},
          {"pinned", made.pinned},
          {"swatch", color(made.swatch)},
          {"symbol", qtText(made.symbol)},
          {"title", qtText(made.title)},
          {"sizeText", qtText(made.sizeText)},
          {"location", qtText(made.location)},
          {"path", qtText(made.path)}};
}

}  // namespace corvane
