// The texts and row values the sheet's views read.
#include <QClipboard>
#include <QGuiApplication>
#include <QVariantMap>

#include "Bridge/QtText.hpp"
#include "Format/Format.hpp"
#include "Localization/EngineValueL10n.hpp"
#include "Localization/L10n.hpp"
#include "MenuBar/Panel/ProcessIcon.hpp"
#include "Views/Software/UninstallSheetModel.hpp"
#include "Views/Software/UninstallSheetRules.hpp"

namespace corvane {

namespace Rules = UninstallSheetRules;

namespace {

std::string bytesText(std::uint64_t bytes) {
  return Format::bytes(static_cast<double>(bytes));
}

// The text of a plan's refusal code.
std::string_view refusalKey(std::string_view code) {
  if (code == "package_protected") {
    return textKey("uninstall.error.package_protected");
  }
  if (code == "package_session") {
    return textKey("uninstall.error.package_session");
  }
  if (code == "package_manager_missing") {
    return textKey("uninstall.error.package_manager_missing");
  }
  if (code == "package_missing") {
    return textKey("uninstall.error.package_missing");
  }
  if (code == "package_check_failed") {
    return textKey("uninstall.error.package_check_failed");
  }
  if (code == "package_not_authorized") {
    return textKey("uninstall.error.package_not_authorized");
  }
  if (code == "command_missing") {
    return textKey("uninstall.error.command_missing");
  }
  if (code == "invalid_reference") {
    return textKey("uninstall.error.invalid_reference");
  }
  return textKey("uninstall.error.unknown");
}

bool english() {
  return Localizer::shared().language().current() == AppLanguage::english;
}

}  // namespace

std::string UninstallSheetModel::verb() const {
  return L10n::string(app_.canTrashAppBundle ? "uninstall.verb" : "uninstall.verb_residual");
}

QString UninstallSheetModel::title() const {
  return qtText(L10n::format("uninstall.sheet_title", {verb(), app_.name}));
}

QString UninstallSheetModel::bundleIdentifier() const {
  return qtText(app_.bundleIdentifier);
}

QString UninstallSheetModel::iconSource() const {
  return ProcessIcon::sourceOfApp(app_);
}

bool UninstallSheetModel::isManagedRoute() const {
  return plan_.route == RemovalRoute::packageManager || plan_.route == RemovalRoute::flatpak ||
         plan_.route == RemovalRoute::snap;
}

QString UninstallSheetModel::routeTitle() const {
  switch (app_.source.kind) {
    case AppSourceKind::debianPackage:
      return qtText(L10n::format("uninstall.route.package", {app_.source.reference}));
    case AppSourceKind::flatpak:
      return qtText(L10n::format(app_.source.flatpakScope == FlatpakScope::user
                                     ? "uninstall.route.flatpak_user"
                                     : "uninstall.route.flatpak_system",
                                 {app_.source.flatpakId}));
    case AppSourceKind::snap:
      return qtText(L10n::format("uninstall.route.snap", {app_.source.reference}));
    case AppSourceKind::appImage:
      return qtText(L10n::string("uninstall.route.appimage"));
    case AppSourceKind::homeInstall:
      return qtText(L10n::string("uninstall.route.home"));
    case AppSourceKind::systemFolder:
      return qtText(L10n::string("uninstall.route.opt"));
    case AppSourceKind::unmanaged:
      return qtText(L10n::string("uninstall.route.unmanaged"));
    case AppSourceKind::bundle:
      break;
  }
  return {};
}

QString UninstallSheetModel::routeDetail() const {
  if (phase_ == Loading) {
    return {};
  }
  if (plan_.isRefused() && plan_.refusal != "unmanaged") {
    const std::string reason = L10n::string(refusalKey(plan_.refusal));
    return qtText(plan_.refusalDetail.empty() || plan_.refusal == "package_manager_missing"
                      ? reason
                      : reason + " (" + plan_.refusalDetail + ")");
  }
  if (plan_.route == RemovalRoute::packageManager && !plan_.packages.empty()) {
    std::string names;
    for (const std::string& name : plan_.packages) {
      names += (names.empty() ? "" : ", ") + name;
    }
    return qtText(L10n::format(
        "uninstall.route.packages",
        {static_cast<std::int64_t>(plan_.packages.size()), names, bytesText(plan_.packageBytes)}));
  }
  return {};
}

QString UninstallSheetModel::routeCommand() const {
  std::string command;
  if (plan_.refusal == "package_manager_missing") {
    for (const std::string& argument : plan_.command) {
      command += (command.empty() ? "" : " ") + argument;
    }
  }
  return qtText(command);
}

void UninstallSheetModel::copyRouteCommand() const {
  if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard != nullptr) {
    clipboard->setText(routeCommand());
  }
}

QVariantList UninstallSheetModel::rows() const {
  QVariantList list;
  for (std::size_t index = 0; index < items_.size(); ++index) {
    const ResidualItem& item = items_[index];
    // The retention codes are keys of the failure table's family.
    const std::string retentionKey =
        item.retentionReason ? "uninstall.error." + *item.retentionReason : "";
    const std::string retention = item.retentionReason ? L10n::string(retentionKey) : "";
    list.append(QVariantMap{
        {QStringLiteral("id"), qtText(item.id)},
        {QStringLiteral("name"), qtText(item.name())},
        {QStringLiteral("path"), qtText(item.path)},
        {QStringLiteral("kindTitle"), qtText(localizedTitle(item.kind))},
        {QStringLiteral("size"), qtText(item.formattedSize())},
        {QStringLiteral("checked"), item.canSelect() && item.isSelected},
        {QStringLiteral("locked"), Rules::isLocked(item, app_.canTrashAppBundle)},
        {QStringLiteral("retention"), qtText(retention)},
        {QStringLiteral("hint"), qtText(item.retentionReason ? retention : item.note)},
        {QStringLiteral("showSeparator"), index + 1 < items_.size()},
    });
  }
  return list;
}

QString UninstallSheetModel::summaryTitle() const {
  const std::optional<std::string> title =
      Rules::summaryTitle(items_, english() ? AppLanguage::english : AppLanguage::chinese);
  return qtText(title ? *title : L10n::string("cleanup.none_selected"));
}

QString UninstallSheetModel::summaryAmounts() const {
  return qtText(L10n::format("uninstall.summary_amounts",
                             {bytesText(Rules::selectedBytes(items_)),
                              bytesText(Rules::totalBytes(Rules::retainedItems(items_)))}));
}

QString UninstallSheetModel::summaryLargest() const {
  const std::optional<ResidualItem> largest = Rules::largest(Rules::retainedItems(items_));
  if (!largest) {
    return {};
  }
  return qtText(
      L10n::format("uninstall.summary_largest",
                   {largest->path, localizedTitle(largest->kind), largest->formattedSize()}));
}

QString UninstallSheetModel::summaryGroupNote() const {
  if (!Rules::anyInSharedGroupContainer(Rules::retainedItems(items_))) {
    return {};
  }
  return qtText(L10n::string("uninstall.summary_group_note"));
}

bool UninstallSheetModel::showsBanner() const {
  return Rules::showsSizeBanner(Rules::totalBytes(items_), app_.totalBytes());
}

QString UninstallSheetModel::bannerTotals() const {
  const std::string expected = bytesText(app_.totalBytes());
  const std::string listed = bytesText(Rules::totalBytes(items_));
  return qtText(L10n::format("uninstall.banner_totals", {expected, listed}));
}

QString UninstallSheetModel::bannerNote() const {
  return qtText(L10n::string("uninstall.banner_note"));
}

QString UninstallSheetModel::selectedLine() const {
  return qtText(L10n::format("uninstall.selected_line", {Rules::selectedCount(items_),
                                                         bytesText(Rules::selectedBytes(items_))}));
}

int UninstallSheetModel::selectedCountValue() const {
  return static_cast<int>(Rules::selectedCount(items_));
}

bool UninstallSheetModel::canSelectAll() const {
  return Rules::canSelectAll(items_, app_.canTrashAppBundle);
}

QString UninstallSheetModel::primaryTitle() const {
  if (isWorking_) {
    return qtText(L10n::string("uninstall.sheet.working"));
  }
  if (!app_.canTrashAppBundle) {
    return qtText(L10n::string("uninstall.verb_residual"));
  }
  return qtText(
      L10n::string(isManagedRoute() ? "uninstall.remove_managed" : "uninstall.move_trash"));
}

bool UninstallSheetModel::canConfirm() const {
  return phase_ == Preview && !isWorking_ && Rules::selectedCount(items_) > 0;
}

KeyedText UninstallSheetModel::confirmTitleText() const {
  return {"uninstall.confirm_title", {verb()}};
}

KeyedText UninstallSheetModel::confirmMessageText() const {
  return {"uninstall.confirm_msg",
          {Rules::selectedCount(items_), bytesText(Rules::selectedBytes(items_)),
           L10n::string(!app_.canTrashAppBundle ? "uninstall.confirm_no_main"
                        : isManagedRoute()      ? "uninstall.confirm_managed"
                                                : "uninstall.confirm_with_main")}};
}

KeyedText UninstallSheetModel::confirmActionText() const {
  return {"uninstall.confirm_move", {Rules::selectedCount(items_)}};
}

KeyedText UninstallSheetModel::forceQuitTitleText() const {
  return {"uninstall.force_quit_title", {app_.name}};
}

QString UninstallSheetModel::confirmTitle() const {
  return qtText(confirmTitleText().text());
}

QString UninstallSheetModel::confirmMessage() const {
  return qtText(confirmMessageText().text());
}

QString UninstallSheetModel::confirmAction() const {
  return qtText(confirmActionText().text());
}

QString UninstallSheetModel::forceQuitTitle() const {
  return qtText(forceQuitTitleText().text());
}

QString UninstallSheetModel::workingTitle() const {
  return qtText(
      L10n::string(app_.canTrashAppBundle ? "uninstall.working" : "uninstall.working_residual"));
}

QString UninstallSheetModel::outcomeTitle() const {
  switch (outcome()) {
    case Complete:
      return qtText(L10n::format("uninstall.done_ok", {verb()}));
    case Partial:
      return qtText(L10n::string("uninstall.done_partial"));
    case Failed:
      return qtText(L10n::string("uninstall.done_fail"));
  }
  return {};
}

QString UninstallSheetModel::processedLine() const {
  if (!result_) {
    return {};
  }
  return qtText(L10n::format("uninstall.processed_to_trash",
                             {result_->cleanedCount, bytesText(result_->movedToTrashBytes)}));
}

int UninstallSheetModel::bundleTone() const {
  if (!app_.canTrashAppBundle) {
    return 2;
  }
  return bundlePresent() ? 0 : 1;
}

QString UninstallSheetModel::bundleLine() const {
  switch (bundleTone()) {
    case 0:
      return qtText(L10n::format("uninstall.main_still", {app_.path}));
    case 1:
      return qtText(L10n::string("uninstall.main_gone"));
    default:
      return qtText(L10n::string("uninstall.system_kept"));
  }
}

QVariantList UninstallSheetModel::errorValues() const {
  return UninstallErrorText::toVariant(errors_);
}

QString UninstallSheetModel::keptLine() const {
  const Items kept = keptData();
  if (kept.empty()) {
    return {};
  }
  return qtText(L10n::format("uninstall.retained_data", {bytesText(Rules::totalBytes(kept))}));
}

bool UninstallSheetModel::showsMain() const {
  return app_.canTrashAppBundle && bundlePresent();
}

}  // namespace corvane
