// What the disk map page shows, derived from the disk map model and the page's state.
#include <QColor>

#include <PlatformKit/ByteCountFormatter.hpp>

#include "Views/DiskMap/DiskMapFormat.hpp"
#include "Views/DiskMap/DiskMapPageModel.hpp"
#include "Views/DiskMap/DiskMapPageRules.hpp"
#include "Views/DiskMap/DiskMapPalette.hpp"

namespace corvane {
namespace {

QString text(const std::string& value) {
  return QString::fromStdString(value);
}

QString fileBytes(std::uint64_t bytes) {
  return text(ByteCountFormatter::clampedString(bytes, ByteCountFormatter::CountStyle::file));
}

QColor color(const Rgba& rgba) {
  return QColor::fromRgbF(static_cast<float>(rgba.red), static_cast<float>(rgba.green),
                          static_cast<float>(rgba.blue));
}

QString l10n(std::string_view key) {
  return text(L10n::string(key));
}

std::string rootName(const DiskMapModel& model) {
  std::optional<std::string> overviewName;
  if (model.volumeOverview() && model.volumeOverview()->mountPath == "/") {
    overviewName = model.volumeOverview()->volumeName;
  }
  return DiskMapPageRules::rootVolumeName(model.mountedVolumes(), overviewName);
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
          {"title", text(card.title)},
          {"detail", text(card.detail)},
          {"identifier", text(card.identifier)},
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
  made["headline"] = text(L10n::format(
      "diskmap.volume.headline", {volume->volumeName, fileBytes(volume->usedBytes).toStdString(),
                                  fileBytes(volume->totalBytes).toStdString()}));
  made["freeText"] = text(DiskMapPageRules::freeSpaceText(
      volume->availableBytes, volume->purgeableBytes, Localizer::shared()));
  const DiskMapPageRules::BarWidths bar =
      DiskMapPageRules::barWidths(volume->totalBytes, volume->usedBytes, volume->purgeableBytes);
  made["showsBar"] = volume->totalBytes != 0;
  made["usedFraction"] = bar.used;
  made["purgeableFraction"] = bar.purgeable;
  QVariantList volumes;
  for (const DiskVolumeSpaceOverview& mounted : model_.mountedVolumes()) {
    volumes.push_back(
        QVariantMap{{"mountPath", text(mounted.mountPath)},
                    {"title", text(mounted.volumeName) + " (" + fileBytes(mounted.usedBytes) +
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
      {"wholeDisk", text(L10n::format("diskmap.scope.whole_disk", {rootName(model_)}))},
      {"home", l10n("diskmap.scope.home")},
      {"custom", text(DiskMapPageRules::customScopeTitle(kind == DiskScanScopeKind::custom, custom,
                                                         Localizer::shared()))},
      {"customTooltip", custom ? text(*custom) : l10n("diskmap.scope.custom")},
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
    trail.push_back(QVariantMap{{"path", text(crumb.path)},
                                {"title", text(crumb.title)},
                                {"current", crumb.current},
                                {"enabled", crumb.enabled},
                                {"chevron", crumb.chevron}});
  }
  const DiskMapPresentation& presentation = model_.presentation();
  const std::int64_t zeroCount = presentation.zeroCount;
  return {
      {"crumbs", trail},
      {"summary", text(DiskMapPageRules::sizeSummary(*current, presentation, Localizer::shared()))},
      {"childCount", text(L10n::formatCounted(
                         "diskmap.summary", static_cast<std::int64_t>(model_.children().size()),
                         {static_cast<std::int64_t>(model_.children().size())}))},
      {"zeroItems", zeroCount > 0
                        ? text(L10n::formatCounted("diskmap.zero_items", zeroCount, {zeroCount}))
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
  return {{"path", text(current->path)},
          {"rows", rows},
          {"issues", text(DiskMapPageRules::issueLine(current->issues, Localizer::shared()))},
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
    const QString name = text(node.name());
    rows.push_back(QVariantMap{
        {"path", text(node.path)},
        {"name", name},
        {"symbol", node.isSymbolicLink ? "link"
                   : node.isDirectory  ? "folder"
                                       : "doc"},
        {"isDirectory", node.isDirectory},
        {"sizeText", text(DiskMapFormat::size(static_cast<double>(node.allocatedBytes),
                                              node.hasTruncatedWalk()))},
        {"swatch", color(DiskMapPalette::pathSwatch(node.path))},
        {"selected", selectedPath_ == node.path},
        {"revealLabel", text(L10n::format("diskmap.reveal_item", {node.name()}))},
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
          {"symbol", text(made.symbol)},
          {"title", text(made.title)},
          {"sizeText", text(made.sizeText)},
          {"location", text(made.location)},
          {"path", text(made.path)}};
}

}  // namespace corvane
