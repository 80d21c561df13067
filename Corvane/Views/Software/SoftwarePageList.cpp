// The software page's lists: the page's own state of them and the rows built from the service.
#include "Views/Software/SoftwarePageList.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <CleanupKit/Uninstall/SoftwareTierGroup.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Services/Artwork/ProcessIcon.hpp"
#include "Views/Software/SoftwarePageRules.hpp"

namespace corvane {

// The service is kept by reference and must outlive this object. The own bundle id is used when an
// application's tag is chosen.
SoftwarePageList::SoftwarePageList(SoftwareService& service, std::string ownBundleID)
    : service_(service), ownBundleID_(std::move(ownBundleID)) {}

// Forgets only what the page itself holds. The list kind, the sort order and the search text
// belong to the service and stay, and the rows stay as they are until the next `update`.
void SoftwarePageList::reset() {
  collapsed_.clear();
  unmeasuredCollapsed_ = false;
  focusedAppID_.clear();
  scrollTargetAppID_.clear();
}

// A kind other than `cli` reads as the application list.
SoftwareListChoice::Kind SoftwarePageList::listKind() const {
  return service_.listKind() == SoftwareListKind::cli ? SoftwareListChoice::Tools
                                                      : SoftwareListChoice::Apps;
}

void SoftwarePageList::setListKind(SoftwareListChoice::Kind listKind) {
  service_.setListKind(listKind == SoftwareListChoice::Tools ? SoftwareListKind::cli
                                                             : SoftwareListKind::apps);
}

// An order other than by name reads as by size, which `setSort` writes as `sizeDesc`.
SoftwareListChoice::Order SoftwarePageList::sort() const {
  return service_.sort() == SoftwareSort::nameAsc ? SoftwareListChoice::ByName
                                                  : SoftwareListChoice::BySize;
}

void SoftwarePageList::setSort(SoftwareListChoice::Order sort) {
  const SoftwareSort wanted =
      sort == SoftwareListChoice::ByName ? SoftwareSort::nameAsc : SoftwareSort::sizeDesc;
  // The service is told only of a real change, so choosing the current order again does nothing.
  if (wanted != service_.sort()) {
    service_.setSort(wanted);
  }
}

// `tier` is the raw value that the header row carries. The result says whether anything changed:
// an unknown value leaves the state alone and gives false. The rows themselves change only with
// the next `update`.
bool SoftwarePageList::toggleTier(const QString& tier) {
  const std::optional<SoftwareSizeTier> parsed = fromRaw<SoftwareSizeTier>(tier.toStdString());
  if (!parsed) {
    return false;
  }
  // `erase` returns how many entries it removed: 0 means that the tier was open, so it is now
  // collapsed.
  if (!collapsed_.erase(*parsed)) {
    collapsed_.insert(*parsed);
  }
  return true;
}

// Returns whether there was a target to clear. `focusedAppID_` stays, so the row keeps its focus
// mark once the list has scrolled to it.
bool SoftwarePageList::clearScrollTarget() {
  if (scrollTargetAppID_.isEmpty()) {
    return false;
  }
  scrollTargetAppID_.clear();
  return true;
}

// Opens the size tier that holds the application, matched by path, because a collapsed tier has no
// application rows and so nothing to scroll to. The mark and the scroll target show in the rows or
// the page only after they are read again.
void SoftwarePageList::focus(const InstalledApp& app) {
  for (const SoftwareTierGroup& group : service_.tierGroups()) {
    if (std::ranges::any_of(group.apps,
                            [&app](const InstalledApp& each) { return each.path == app.path; })) {
      collapsed_.erase(group.tier);
      break;
    }
  }
  focusedAppID_ = QString::fromStdString(app.path);
  scrollTargetAppID_ = focusedAppID_;
}

// Builds both lists, whichever is on show, so switching between them finds current rows. The row
// models compare ids and keep the rows that stay.
void SoftwarePageList::update() {
  appRows_.update(buildAppRows());
  cliRows_.update(buildCliRows());
}

// Does not follow a symbolic link, so a link whose target is missing still exists here. A failed
// lookup goes into `error` instead of throwing, and the answer is then false.
bool SoftwarePageList::pathExists(const QString& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path.toStdString(), error));
}

SoftwareListRow SoftwarePageList::appRow(const InstalledApp& app, bool separator) const {
  const bool cleaned = service_.isAppCleaned(app);
  // A cleaned application is gone only once its path has left the disk; one whose leftovers alone
  // were cleaned is still there. The disk is asked only for cleaned applications, which spares a
  // lookup for each of the others.
  const bool gone = cleaned && !pathExists(qtText(app.path));
  const SoftwarePageRules::AppTag tag = SoftwarePageRules::appTag(app, cleaned, ownBundleID_);
  // With no tag, or only the system tag, the place a tag takes can name the source instead, unless
  // the source is a plain bundle. Other tags, such as the cleaned one, win over the source.
  const bool namesSource =
      tag == SoftwarePageRules::AppTag::none || tag == SoftwarePageRules::AppTag::system;
  const std::string_view tagKey = namesSource && app.source.kind != AppSourceKind::bundle
                                      ? SoftwarePageRules::sourceTagKey(app.source.kind)
                                      : SoftwarePageRules::tagKey(tag);
  // The size may be too low or missing in these states, so the help text puts an explanation above
  // the path.
  const bool incomplete =
      app.sizeState == AppSizeState::partial || app.sizeState == AppSizeState::unavailable;
  // Gone is tested first, so a removed application shows the badge even if its bundle could have
  // been trashed. One that is present but cannot be trashed offers its residuals.
  const std::string action = gone                    ? "software.cleaned_badge"
                             : app.canTrashAppBundle ? "software.uninstall"
                                                     : "software.residuals";
  // Designated initializers must keep the order in which the struct declares its fields. Fields
  // left out keep their defaults, and `first` is set by the caller.
  return {
      .id = qtText(app.path),
      .kind = SoftwareListRow::Kind::App,
      .name = qtText(app.name),
      .path = qtText(app.path),
      .bundleIdentifier = qtText(app.bundleIdentifier),
      .version = qtText("v" + app.version),
      .sizeText = qtText(SoftwarePageRules::sizeLabel(app, service_.isSizingApps())),
      .sizeDetail = qtText(SoftwarePageRules::sizeDetail(app)),
      .sizeHelp = qtText(
          incomplete ? L10n::string("software.size_incomplete_help") + "\n" + app.path : app.path),
      .tag = qtText(std::string(tagKey)),
      .sourceKey = qtText(std::string(app.source.kind == AppSourceKind::bundle
                                          ? "software.a11y.source_bundle"
                                          : SoftwarePageRules::sourceTagKey(app.source.kind))),
      .tagTone =
          tag == SoftwarePageRules::AppTag::cleaned ? CVTone::Tone::Success : CVTone::Tone::Neutral,
      .gone = gone,
      .focused = focusedAppID_ == qtText(app.path),
      .actionKey = qtText(action),
      .actionHelp = qtText(std::string(gone ? "" : SoftwarePageRules::protectedHelpKey(app))),
      .iconSource = ProcessIcon::sourceOfApp(app),
      .separator = separator,
  };
}

std::vector<SoftwareListRow> SoftwarePageList::buildAppRows() const {
  std::vector<SoftwareListRow> rows;
  const std::vector<SoftwareTierGroup> groups = service_.tierGroups();
  const std::vector<InstalledApp> unmeasured = service_.unmeasuredApps();
  // Marks the group's edges by comparing paths, which relies on paths being unique within a group.
  // For a, b and c, `first` is set on a, and `separator` on a and b. An empty group never reaches
  // `front` or `back`, because the loop does not run.
  const auto addApps = [&](const std::vector<InstalledApp>& apps) {
    for (const InstalledApp& app : apps) {
      rows.push_back(appRow(app, app.path != apps.back().path));
      rows.back().first = app.path == apps.front().path;
    }
  };
  for (const SoftwareTierGroup& group : groups) {
    const bool collapsed = collapsed_.contains(group.tier);
    // The header is added even for a collapsed tier, so that it can be opened again. The "tier:"
    // prefix keeps its id apart from application paths and from the fixed ids below.
    rows.push_back({.id = "tier:" + qtText(std::string(group.id())),
                    .kind = SoftwareListRow::Kind::Tier,
                    .tier = qtText(std::string(group.id())),
                    .title = qtText(localizedTitle(group.tier)),
                    .subtitle = qtText(localizedSubtitle(group.tier)),
                    .countText = qtText(L10n::format("software.count_size",
                                                     {static_cast<std::int64_t>(group.apps.size()),
                                                      SoftwarePageRules::tierTotalText(group)})),
                    .collapsed = collapsed});
    if (!collapsed) {
      addApps(group.apps);
    }
  }
  // Applications without a measured size come after the tiers, under a header that gives their
  // count and a dash in place of a total.
  if (!unmeasured.empty()) {
    rows.push_back({.id = QStringLiteral("unmeasured"),
                    .kind = SoftwareListRow::Kind::Unmeasured,
                    .title = qtText(L10n::string("software.size_unmeasured_group")),
                    .countText = qtText(L10n::format(
                        "software.count_size",
                        {static_cast<std::int64_t>(unmeasured.size()), std::string("—")})),
                    .collapsed = unmeasuredCollapsed_});
    if (!unmeasuredCollapsed_) {
      addApps(unmeasured);
    }
  }
  // Tests the groups and not the visible applications, so a list with every tier collapsed is not
  // taken for an empty one. The text depends on whether a search is in force.
  if (groups.empty() && unmeasured.empty()) {
    rows.push_back({.id = QStringLiteral("empty"),
                    .kind = SoftwareListRow::Kind::Empty,
                    .text = qtText(L10n::string(service_.query().empty() ? "software.none"
                                                                         : "software.no_match"))});
  }
  return rows;
}

// A flat list without headers, in the order in which the service gives the tools.
std::vector<SoftwareListRow> SoftwarePageList::buildCliRows() const {
  std::vector<SoftwareListRow> rows;
  const std::vector<CliTool> tools = service_.filteredCLITools();
  for (const CliTool& tool : tools) {
    const bool cleaned = service_.isCLIToolCleaned(tool);
    const std::string program = SoftwarePageRules::cliSizeText(tool.programBytes);
    const std::string data = SoftwarePageRules::cliSizeText(tool.dataBytes());
    // The cleaned mark is tested before the protected one, so a tool that is both shows the check
    // mark, while `guarded` still reports the protection.
    QString symbol = QStringLiteral("terminal");
    if (cleaned) {
      symbol = QStringLiteral("checkmark.circle.fill");
    } else if (tool.isProtected) {
      symbol = QStringLiteral("lock.shield");
    }
    // A cleaned tool never shows as running, whatever `isRunning` says. The help falls back to the
    // package id when the tool has no detail. The first and last tools are told by id, so ids must
    // be unique.
    rows.push_back({
        .id = qtText(tool.id),
        .kind = SoftwareListRow::Kind::Tool,
        .subtitle = qtText(SoftwarePageRules::cliSubtitle(tool)),
        .name = qtText(tool.displayName),
        .sizeHelp = qtText(L10n::format("software.cli.size_help", {program, data})),
        .toolID = qtText(tool.id),
        .symbol = symbol,
        .cleaned = cleaned,
        .channel = qtText(localizedTitle(tool.channel)),
        .running = !cleaned && tool.isRunning(),
        .guarded = tool.isProtected,
        .subtitleHelp = qtText(tool.detail.empty() ? tool.packageId : tool.detail),
        .packageId = qtText(tool.packageId),
        .totalText = qtText(Format::fileBytes(tool.totalBytes())),
        .splitText = qtText(L10n::format("software.cli.size_split", {program, data})),
        .first = tool.id == tools.front().id,
        .separator = tool.id != tools.back().id,
    });
  }
  // No tool passed the filter, so one row explains why: no tools at all, or none that match the
  // search.
  if (tools.empty()) {
    rows.push_back({.id = QStringLiteral("empty"),
                    .kind = SoftwareListRow::Kind::Empty,
                    .text = qtText(L10n::string(service_.query().empty() ? "software.cli.none"
                                                                         : "software.no_match"))});
  }
  return rows;
}

}  // namespace corvane
