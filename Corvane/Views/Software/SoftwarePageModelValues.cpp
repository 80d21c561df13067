// The page's values as QML reads them, and the rows of its two lists.
#include <algorithm>

#include <CleanupKit/Uninstall/SoftwareTierGroup.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Services/Artwork/ProcessIcon.hpp"
#include "Views/Software/SoftwarePageModel.hpp"
#include "Views/Software/SoftwarePageRules.hpp"

namespace corvane {
namespace {

SoftwarePageRules::Facts factsOf(const SoftwareService& service) {
  return SoftwarePageRules::Facts::of(service, service.listKind());
}

}  // namespace

int SoftwarePageModel::listKind() const {
  return kind() == SoftwareListKind::cli ? 1 : 0;
}

void SoftwarePageModel::setListKind(int listKind) {
  service_.setListKind(listKind == 1 ? SoftwareListKind::cli : SoftwareListKind::apps);
}

QString SoftwarePageModel::query() const {
  return qtText(service_.query());
}

void SoftwarePageModel::setQuery(const QString& query) {
  if (query.toStdString() != service_.query()) {
    service_.setQuery(query.toStdString());
  }
}

int SoftwarePageModel::sort() const {
  return service_.sort() == SoftwareSort::nameAsc ? 1 : 0;
}

void SoftwarePageModel::setSort(int sort) {
  const SoftwareSort wanted = sort == 1 ? SoftwareSort::nameAsc : SoftwareSort::sizeDesc;
  if (wanted != service_.sort()) {
    service_.setSort(wanted);
  }
}

CVScanJourney SoftwarePageModel::journey() const {
  return CVScanJourney::from(kind() == SoftwareListKind::cli ? service_.cliScanJourney()
                                                             : service_.appScanJourney());
}

QStringList SoftwarePageModel::stageIDs() const {
  QStringList ids;
  if (kind() == SoftwareListKind::cli) {
    for (std::string_view id : SoftwareService::cliStages) {
      ids.push_back(qtText(std::string(id)));
    }
  } else {
    for (std::string_view id : SoftwareService::appStages) {
      ids.push_back(qtText(std::string(id)));
    }
  }
  return ids;
}

bool SoftwarePageModel::isScanning() const {
  return factsOf(service_).isScanning;
}

bool SoftwarePageModel::hasInventory() const {
  return factsOf(service_).hasInventory;
}

bool SoftwarePageModel::showsEntry() const {
  return SoftwarePageRules::showsEntry(factsOf(service_));
}

bool SoftwarePageModel::showsScanActivity() const {
  return SoftwarePageRules::content(factsOf(service_), showsHint()).activity;
}

bool SoftwarePageModel::showsHint() const {
  return !unmatchedHint_.isEmpty() && kind() == SoftwareListKind::apps && !showsEntry();
}

QString SoftwarePageModel::inventoryError() const {
  return qtText(factsOf(service_).inventoryError.value_or(""));
}

bool SoftwarePageModel::showsList() const {
  return SoftwarePageRules::content(factsOf(service_), showsHint()).list;
}

bool SoftwarePageModel::listDisabled() const {
  return kind() == SoftwareListKind::cli ? service_.isCLILoading() : service_.isLoading();
}

QString SoftwarePageModel::entryDetail() const {
  return qtText(L10n::string(kind() == SoftwareListKind::cli ? "scan.card.cli_detail"
                                                             : "scan.card.software_detail"));
}

QString SoftwarePageModel::activityTitle() const {
  return qtText(SoftwarePageRules::activityTitle(service_, kind()));
}

QString SoftwarePageModel::activityDetail() const {
  const SoftwarePageRules::Facts facts = factsOf(service_);
  if (facts.isScanning || !facts.hasInventory) {
    return {};
  }
  return qtText(L10n::string("scan.card.saved"));
}

bool SoftwarePageModel::activityCompact() const {
  const SoftwarePageRules::Facts facts = factsOf(service_);
  return facts.isScanning || facts.status == ScanJourney::Status::stopped || facts.hasInventory;
}

bool SoftwarePageModel::activityHasAction() const {
  return !isScanning() && !service_.isAIEnriching();
}

QString SoftwarePageModel::activityIdentifier() const {
  return isScanning() ? QStringLiteral("software.stopScan") : QStringLiteral("software.resumeScan");
}

bool SoftwarePageModel::showsCount() const {
  return !showsEntry() && (!isScanning() || hasInventory());
}

int SoftwarePageModel::count() const {
  return static_cast<int>(kind() == SoftwareListKind::cli ? service_.filteredCLITools().size()
                                                          : service_.filtered().size());
}

bool SoftwarePageModel::showsAIBusy() const {
  return kind() == SoftwareListKind::apps && service_.isAIEnriching() && !isScanning();
}

bool SoftwarePageModel::showsRescan() const {
  return !isScanning() && !showsScanActivity();
}

QString SoftwarePageModel::aiError() const {
  return qtText(service_.lastAIError().value_or(""));
}

QString SoftwarePageModel::aiNarrative() const {
  return qtText(service_.aiNarrative().value_or(""));
}

QVariantList SoftwarePageModel::previewActions() const {
  QVariantList actions;
  for (const SoftwareAIPreviewAction& action : service_.aiPreviewActions()) {
    actions.push_back(QVariantMap{{"title", qtText(action.title)},
                                  {"path", qtText(action.path)},
                                  {"reason", qtText(action.reason)}});
  }
  return actions;
}

QVariantMap SoftwarePageModel::target() const {
  if (!target_) {
    return {};
  }
  return {{"name", qtText(target_->name)},
          {"path", qtText(target_->path)},
          {"bundleIdentifier", qtText(target_->bundleIdentifier)}};
}

QVariantMap SoftwarePageModel::cliTarget() const {
  if (!cliTarget_) {
    return {};
  }
  return {{"name", qtText(cliTarget_->displayName)}, {"id", qtText(cliTarget_->id)}};
}

QStringList SoftwarePageModel::deepLinkLabels() const {
  QStringList labels;
  for (const InstalledApp& app : candidates_) {
    labels.push_back(qtText(app.name + " · " + app.bundleIdentifier));
  }
  return labels;
}

void SoftwarePageModel::publish() {
  syncSheets();
  appRows_.update(buildAppRows());
  cliRows_.update(buildCliRows());
  Q_EMIT changed();
}

SoftwareListRow SoftwarePageModel::appRow(const InstalledApp& app, bool separator) const {
  const bool cleaned = service_.isAppCleaned(app);
  const bool gone = cleaned && !pathExists(qtText(app.path));
  const SoftwarePageRules::AppTag tag = SoftwarePageRules::appTag(app, cleaned, ownBundleID_);
  const bool namesSource =
      tag == SoftwarePageRules::AppTag::none || tag == SoftwarePageRules::AppTag::system;
  const std::string_view tagKey = namesSource && app.source.kind != AppSourceKind::bundle
                                      ? SoftwarePageRules::sourceTagKey(app.source.kind)
                                      : SoftwarePageRules::tagKey(tag);
  const bool incomplete =
      app.sizeState == AppSizeState::partial || app.sizeState == AppSizeState::unavailable;
  const std::string action = gone                    ? "software.cleaned_badge"
                             : app.canTrashAppBundle ? "software.uninstall"
                                                     : "software.residuals";
  return {
      .id = qtText(app.path),
      .kind = QStringLiteral("app"),
      .values = {
          {"name", qtText(app.name)},
          {"path", qtText(app.path)},
          {"bundleIdentifier", qtText(app.bundleIdentifier)},
          {"version", qtText("v" + app.version)},
          {"sizeText", qtText(SoftwarePageRules::sizeLabel(app, service_.isSizingApps()))},
          {"sizeDetail", qtText(SoftwarePageRules::sizeDetail(app))},
          {"sizeHelp",
           qtText(incomplete ? L10n::string("software.size_incomplete_help") + "\n" + app.path
                             : app.path)},
          {"tag", qtText(std::string(tagKey))},
          {"sourceKey",
           qtText(std::string(app.source.kind == AppSourceKind::bundle
                                  ? "software.a11y.source_bundle"
                                  : SoftwarePageRules::sourceTagKey(app.source.kind)))},
          {"tagTone", tag == SoftwarePageRules::AppTag::cleaned ? "success" : "neutral"},
          {"gone", gone},
          {"focused", focusedAppID_ == qtText(app.path)},
          {"actionKey", qtText(action)},
          {"actionHelp", qtText(std::string(gone ? "" : SoftwarePageRules::protectedHelpKey(app)))},
          {"iconSource", ProcessIcon::sourceOfApp(app)},
          {"separator", separator},
      }};
}

std::vector<SoftwareListRow> SoftwarePageModel::buildAppRows() const {
  std::vector<SoftwareListRow> rows;
  const std::vector<SoftwareTierGroup> groups = service_.tierGroups();
  const std::vector<InstalledApp> unmeasured = service_.unmeasuredApps();
  const auto addApps = [&](const std::vector<InstalledApp>& apps) {
    for (const InstalledApp& app : apps) {
      rows.push_back(appRow(app, app.path != apps.back().path));
      rows.back().values.insert("first", app.path == apps.front().path);
    }
  };
  for (const SoftwareTierGroup& group : groups) {
    const bool collapsed = collapsed_.contains(group.tier);
    rows.push_back(
        {.id = "tier:" + qtText(std::string(group.id())),
         .kind = QStringLiteral("tier"),
         .values = {{"tier", qtText(std::string(group.id()))},
                    {"title", qtText(localizedTitle(group.tier))},
                    {"subtitle", qtText(localizedSubtitle(group.tier))},
                    {"countText", qtText(L10n::format("software.count_size",
                                                      {static_cast<std::int64_t>(group.apps.size()),
                                                       SoftwarePageRules::tierTotalText(group)}))},
                    {"collapsed", collapsed}}});
    if (!collapsed) {
      addApps(group.apps);
    }
  }
  if (!unmeasured.empty()) {
    rows.push_back(
        {.id = QStringLiteral("unmeasured"),
         .kind = QStringLiteral("unmeasured"),
         .values = {{"title", qtText(L10n::string("software.size_unmeasured_group"))},
                    {"subtitle", QString()},
                    {"countText", qtText(L10n::format("software.count_size",
                                                      {static_cast<std::int64_t>(unmeasured.size()),
                                                       std::string("—")}))},
                    {"collapsed", unmeasuredCollapsed_}}});
    if (!unmeasuredCollapsed_) {
      addApps(unmeasured);
    }
  }
  if (groups.empty() && unmeasured.empty()) {
    rows.push_back({.id = QStringLiteral("empty"),
                    .kind = QStringLiteral("empty"),
                    .values = {{"text", qtText(L10n::string(service_.query().empty()
                                                                ? "software.none"
                                                                : "software.no_match"))}}});
  }
  return rows;
}

std::vector<SoftwareListRow> SoftwarePageModel::buildCliRows() const {
  std::vector<SoftwareListRow> rows;
  const std::vector<CliTool> tools = service_.filteredCLITools();
  for (const CliTool& tool : tools) {
    const bool cleaned = service_.isCLIToolCleaned(tool);
    const std::string program = SoftwarePageRules::cliSizeText(tool.programBytes);
    const std::string data = SoftwarePageRules::cliSizeText(tool.dataBytes());
    QString symbol = QStringLiteral("terminal");
    if (cleaned) {
      symbol = QStringLiteral("checkmark.circle.fill");
    } else if (tool.isProtected) {
      symbol = QStringLiteral("lock.shield");
    }
    rows.push_back(
        {.id = qtText(tool.id),
         .kind = QStringLiteral("tool"),
         .values = {{"id", qtText(tool.id)},
                    {"name", qtText(tool.displayName)},
                    {"symbol", symbol},
                    {"cleaned", cleaned},
                    {"channel", qtText(localizedTitle(tool.channel))},
                    {"running", !cleaned && tool.isRunning()},
                    {"protected", tool.isProtected},
                    {"subtitle", qtText(SoftwarePageRules::cliSubtitle(tool))},
                    {"subtitleHelp", qtText(tool.detail.empty() ? tool.packageId : tool.detail)},
                    {"packageId", qtText(tool.packageId)},
                    {"totalText", qtText(Format::fileBytes(tool.totalBytes()))},
                    {"splitText", qtText(L10n::format("software.cli.size_split", {program, data}))},
                    {"sizeHelp", qtText(L10n::format("software.cli.size_help", {program, data}))},
                    {"separator", tool.id != tools.back().id},
                    {"first", tool.id == tools.front().id}}});
  }
  if (tools.empty()) {
    rows.push_back({.id = QStringLiteral("empty"),
                    .kind = QStringLiteral("empty"),
                    .values = {{"text", qtText(L10n::string(service_.query().empty()
                                                                ? "software.cli.none"
                                                                : "software.no_match"))}}});
  }
  return rows;
}

}  // namespace corvane
