// The texts and row values the sheet's views read.
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Foundation/Localization/ResidualNoteL10n.hpp"
#include "Services/Artwork/ProcessIcon.hpp"
#include "Views/Software/UninstallSheetModel.hpp"
#include "Views/Software/UninstallSheetRules.hpp"

namespace corvane {

namespace Rules = UninstallSheetRules;

namespace {

// The text of a plan's refusal code.
std::string_view refusalKey(std::string_view code) {
  // Codes are matched whole and case-sensitively, one branch for each text. The function returns a
  // key, and routeDetail() looks that key up for the current language.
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
  if (code == "cancelled") {
    return textKey("uninstall.error.cancelled");
  }
  // Reached by a code without a branch above, so a new refusal code shows the generic text until
  // it gets one. "unmanaged" has no branch either; routeDetail() filters it out before calling
  // here.
  return textKey("uninstall.error.unknown");
}

bool english() {
  return Localizer::shared().language().current() == AppLanguage::english;
}

// The separator goes in only once the text has content, so {"a", "b"} gives "a, b", and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    text += (text.empty() ? "" : ", ") + name;
  }
  return text;
}

// Errors are matched in the form "code:rest". The colon must follow the code directly, so a longer
// code with the same beginning does not count, and neither does the bare code. The size test comes
// before the index and keeps it in range.
bool hasErrorCode(const CleanupResult& result, std::string_view code) {
  return std::any_of(result.errors.begin(), result.errors.end(), [code](const std::string& error) {
    return error.starts_with(code) && error.size() > code.size() && error[code.size()] == ':';
  });
}

}  // namespace

// The title, the confirmation title and the success line all insert this word, so they agree on
// whether the application itself goes or just its data.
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

// Asks the plan, not the application's source: the two can differ, as when a plan's route is none.
// A managed route removes the application through its own tool, which is why the amounts, counts
// and labels below split the application's row from the rest.
bool UninstallSheetModel::isManagedRoute() const {
  return plan_.route == RemovalRoute::packageManager || plan_.route == RemovalRoute::flatpak ||
         plan_.route == RemovalRoute::snap;
}

QString UninstallSheetModel::routeTitle() const {
  // Chosen by where the application came from, so the title does not depend on the plan's route.
  // Just the Debian case also looks at the plan, for the two refusals that leave the package
  // installed.
  switch (app_.source.kind) {
    case AppSourceKind::debianPackage:
      // A package the system or the session needs is not removed at all.
      return qtText(
          L10n::format(plan_.refusal == "package_protected" || plan_.refusal == "package_session"
                           ? "uninstall.route.package_stays"
                           : "uninstall.route.package",
                       {app_.source.reference}));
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
    // Has no route text; the empty string after the switch is the result.
    case AppSourceKind::bundle:
      break;
  }
  return {};
}

QString UninstallSheetModel::routeDetail() const {
  // Checked first, so nothing from the plan is shown as a reason or a package list while the phase
  // is still Loading.
  if (phase_ == Loading) {
    return {};
  }
  // "unmanaged" is left out because refusalKey() has no text of its own for it and would report an
  // unknown error.
  if (plan_.isRefused() && plan_.refusal != "unmanaged") {
    const std::string reason = L10n::string(refusalKey(plan_.refusal));
    // The detail is added in parentheses, as "reason (detail)". A missing package manager shows
    // the reason alone; routeCommand() supplies the command for that case.
    return qtText(plan_.refusalDetail.empty() || plan_.refusal == "package_manager_missing"
                      ? reason
                      : reason + " (" + plan_.refusalDetail + ")");
  }
  // Names the whole set the removal takes, with its count and size. With an empty set there is
  // nothing to list and the line stays empty.
  if (plan_.route == RemovalRoute::packageManager && !plan_.packages.empty()) {
    return qtText(L10n::format("uninstall.route.packages",
                               {static_cast<std::int64_t>(plan_.packages.size()),
                                joined(plan_.packages), Format::fileBytes(plan_.packageBytes)}));
  }
  return {};
}

QString UninstallSheetModel::systemLoadingNote() const {
  return qtText(L10n::string(programStays() ? "uninstall.program_stays_loading_note"
                                            : "uninstall.system_loading_note"));
}

QString UninstallSheetModel::systemNote() const {
  return qtText(
      L10n::string(programStays() ? "uninstall.program_stays_note" : "uninstall.system_note"));
}

std::string UninstallSheetModel::routeSentence() const {
  // Goes by the plan's route, unlike routeTitle(). confirmMessageText() asks for this sentence on
  // managed routes alone, so the empty result for the Trash routes does not reach its message.
  switch (plan_.route) {
    case RemovalRoute::packageManager:
      return L10n::format("uninstall.confirm_route_package",
                          {static_cast<std::int64_t>(plan_.packages.size()),
                           Format::fileBytes(plan_.packageBytes), joined(plan_.packages)});
    case RemovalRoute::flatpak:
      return L10n::format(app_.source.flatpakScope == FlatpakScope::user
                              ? "uninstall.confirm_route_flatpak_user"
                              : "uninstall.confirm_route_flatpak_system",
                          {app_.source.flatpakId});
    case RemovalRoute::snap:
      return L10n::format("uninstall.confirm_route_snap", {app_.source.reference});
    case RemovalRoute::trash:
    case RemovalRoute::privilegedTrash:
    case RemovalRoute::none:
      break;
  }
  return {};
}

QString UninstallSheetModel::routeCommand() const {
  std::string command;
  // This is the one refusal that yields a command; for other plans the text is empty. The
  // arguments are put together with single spaces, so {"a", "b"} reads "a b".
  if (plan_.refusal == "package_manager_missing") {
    for (const std::string& argument : plan_.command) {
      command += (command.empty() ? "" : " ") + argument;
    }
  }
  return qtText(command);
}

void UninstallSheetModel::copyRouteCommand() const {
  // Copies exactly what routeCommand() returns, so the copied text matches the displayed one.
  // Without a clipboard object the call does nothing.
  if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard != nullptr) {
    clipboard->setText(routeCommand());
  }
}

// Builds a fresh list of display values on each call, in the order of items_. The rows are copies:
// a change to a selection has to go into items_ and be read again from here.
QList<UninstallResidualRowValue> UninstallSheetModel::rows() const {
  QList<UninstallResidualRowValue> list;
  for (std::size_t index = 0; index < items_.size(); ++index) {
    const ResidualItem& item = items_[index];
    // The retention codes are keys of the failure table's family.
    const std::string retentionKey =
        item.retentionReason ? "uninstall.error." + *item.retentionReason : "";
    // Without a reason the key above is empty, so the lookup is skipped and the text stays empty.
    const std::string retention = item.retentionReason ? L10n::string(retentionKey) : "";
    // A row is checked only if it can be selected and its flag is set, so a flag left on a row
    // that cannot be selected does not show as a tick. The hint prefers the retention text to the
    // item's note. The separator is left off the last row: of three rows, indexes 0 and 1 have
    // one.
    list.append({
        .id = qtText(item.id),
        .name = qtText(item.name()),
        .path = qtText(item.path),
        .kindTitle = qtText(localizedTitle(item.kind)),
        .size = qtText(Format::fileBytes(item.bytes)),
        .checked = item.canSelect() && item.isSelected,
        .locked = Rules::isLocked(item, app_.canTrashAppBundle),
        .retention = qtText(retention),
        .hint = qtText(item.retentionReason ? retention : localizedNote(item.note)),
        .showSeparator = index + 1 < items_.size(),
    });
  }
  return list;
}

QString UninstallSheetModel::summaryTitle() const {
  // The rule knows its titles in English and Chinese, so a language other than English gets the
  // Chinese one.
  const std::optional<std::string> title =
      Rules::summaryTitle(items_, english() ? AppLanguage::english : AppLanguage::chinese);
  // The rule returns no title when nothing is selected; this text stands in for it.
  return qtText(title ? *title : L10n::string("cleanup.none_selected"));
}

QString UninstallSheetModel::summaryAmounts() const {
  // What a package manager, Flatpak or Snap removes never reaches the Trash.
  const ResidualItem* removedByRoute = isManagedRoute() ? selectedAppRow() : nullptr;
  // selectedBytes() counts the application's row too, so it is taken off again: 500 MB selected
  // with a 300 MB application leaves 200 MB for the Trash. The row subtracted must be among those
  // counted, as the unsigned difference would otherwise wrap.
  const std::uint64_t toTrash =
      Rules::selectedBytes(items_) - (removedByRoute != nullptr ? removedByRoute->bytes : 0);
  // The second amount covers what stays behind, whether locked by a reason or just not ticked. An
  // unticked application bundle is not part of it.
  return qtText(L10n::format("uninstall.summary_amounts",
                             {Format::fileBytes(toTrash),
                              Format::fileBytes(Rules::totalBytes(Rules::retainedItems(items_)))}));
}

QString UninstallSheetModel::summaryLargest() const {
  // Looks among the rows that stay, not the selected ones, so the line changes with the selection
  // and disappears when nothing but the bundle is left over.
  const std::optional<ResidualItem> largest = Rules::largest(Rules::retainedItems(items_));
  if (!largest) {
    return {};
  }
  return qtText(L10n::format(
      "uninstall.summary_largest",
      {largest->path, localizedTitle(largest->kind), Format::fileBytes(largest->bytes)}));
}

QString UninstallSheetModel::summaryGroupNote() const {
  // The note depends on the rows that stay; once those in a shared group container are all
  // selected, it goes away.
  if (!Rules::anyInSharedGroupContainer(Rules::retainedItems(items_))) {
    return {};
  }
  return qtText(L10n::string("uninstall.summary_group_note"));
}

bool UninstallSheetModel::showsBanner() const {
  // Compares the sum of all listed rows, ticked or not, with the size recorded for the
  // application. Changing the selection therefore does not make the banner come or go.
  return Rules::showsSizeBanner(Rules::totalBytes(items_), app_.totalBytes());
}

QString UninstallSheetModel::bannerTotals() const {
  const std::string expected = Format::fileBytes(app_.totalBytes());
  const std::string listed = Format::fileBytes(Rules::totalBytes(items_));
  return qtText(L10n::format("uninstall.banner_totals", {expected, listed}));
}

QString UninstallSheetModel::bannerNote() const {
  return qtText(L10n::string("uninstall.banner_note"));
}

QString UninstallSheetModel::selectedLine() const {
  return qtText(L10n::format(
      "uninstall.selected_line",
      {Rules::selectedCount(items_), Format::fileBytes(Rules::selectedBytes(items_))}));
}

int UninstallSheetModel::selectedCountValue() const {
  return static_cast<int>(Rules::selectedCount(items_));
}

bool UninstallSheetModel::canSelectAll() const {
  return Rules::canSelectAll(items_, app_.canTrashAppBundle);
}

QString UninstallSheetModel::primaryTitle() const {
  // The order of the tests matters: running work hides the other titles, and an application that
  // cannot be trashed gets the data-only verb before the route is considered.
  if (isWorking_) {
    return qtText(L10n::string("uninstall.sheet.working"));
  }
  if (!app_.canTrashAppBundle) {
    return qtText(L10n::string("uninstall.verb_residual"));
  }
  return qtText(
      L10n::string(isManagedRoute() ? "uninstall.remove_managed" : "uninstall.move_trash"));
}

QString UninstallSheetModel::primaryAccessibleName() const {
  if (isWorking_) {
    return primaryTitle();
  }
  // Without a selected application row only data goes, so the spoken name says so even on a
  // managed route, where the visible title still speaks of removal.
  if (!app_.canTrashAppBundle || selectedAppRow() == nullptr) {
    return qtText(L10n::format("uninstall.a11y.remove_data", {app_.name}));
  }
  return qtText(L10n::format(
      isManagedRoute() ? "software.a11y.uninstall_named" : "uninstall.a11y.move_app", {app_.name}));
}

QString UninstallSheetModel::confirmAccessibleName() const {
  // The key is compared instead of the finished text, so the test holds in every language.
  const KeyedText action = confirmActionText();
  // The one action text that does not say what goes: the route removing the application alone.
  if (action.key == "uninstall.remove_managed") {
    return qtText(L10n::format("software.a11y.uninstall_named", {app_.name}));
  }
  return qtText(action.text());
}

bool UninstallSheetModel::canConfirm() const {
  // Needs at least one row that counts as selected; a row with a retention reason does not, even
  // if its flag is set.
  return phase_ == Preview && !isWorking_ && Rules::selectedCount(items_) > 0;
}

// The sheet's prompts are built as a key with its arguments. confirmTitle() and its siblings turn
// them into text when a view asks, and confirmAccessibleName() relies on the key being readable.
KeyedText UninstallSheetModel::confirmTitleText() const {
  return {"uninstall.confirm_title", {verb()}};
}

KeyedText UninstallSheetModel::confirmMessageText() const {
  const std::int64_t count = Rules::selectedCount(items_);
  const std::uint64_t bytes = Rules::selectedBytes(items_);
  if (isManagedRoute()) {
    // Its route removes the application itself; only the rest goes to the Trash.
    if (const ResidualItem* appRow = app_.canTrashAppBundle ? selectedAppRow() : nullptr) {
      // The count and bytes include the application's row, which the route handles. With 3 rows of
      // 500 MB selected and an application of 300 MB, the text names 2 leftovers of 200 MB. With
      // the application alone, the text without numbers is used.
      const std::string leftovers =
          count > 1 ? L10n::format("uninstall.confirm_leftovers",
                                   {count - 1, Format::fileBytes(bytes - appRow->bytes)})
                    : L10n::string("uninstall.confirm_no_leftovers");
      return {"uninstall.confirm_msg_managed", {routeSentence(), leftovers}};
    }
  }
  const bool withMain = app_.canTrashAppBundle && (!isManagedRoute() || selectedAppRow());
  return {"uninstall.confirm_msg",
          {count, Format::fileBytes(bytes),
           L10n::string(withMain ? "uninstall.confirm_with_main" : "uninstall.confirm_no_main")}};
}

KeyedText UninstallSheetModel::confirmActionText() const {
  const std::int64_t count = Rules::selectedCount(items_);
  // The same condition as the managed branch of confirmMessageText(); keep the two alike, or the
  // button and the message would describe different removals. With 4 rows selected the button
  // names 3 to move, as the fourth is the application.
  if (isManagedRoute() && app_.canTrashAppBundle && selectedAppRow() != nullptr) {
    return count > 1 ? KeyedText{"uninstall.confirm_remove_and_move", {count - 1}}
                     : KeyedText{"uninstall.remove_managed", {}};
  }
  return {"uninstall.confirm_move", {count}};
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

QString UninstallSheetModel::forceQuitMessage() const {
  return qtText(L10n::string(leftoversOnly_ ? "uninstall.force_quit_leftovers_message"
                                            : "uninstall.force_quit_message"));
}

QString UninstallSheetModel::workingTitle() const {
  return qtText(
      L10n::string(app_.canTrashAppBundle ? "uninstall.working" : "uninstall.working_residual"));
}

QString UninstallSheetModel::workingHint() const {
  // Follows whether the route has run, not whether the plan has one, so the hint can change in the
  // middle of the work.
  return qtText(
      L10n::string(routeRan_ ? "uninstall.working_managed_hint" : "uninstall.working_safety_hint"));
}

QString UninstallSheetModel::outcomeTitle() const {
  switch (outcome()) {
    case Complete:
      return qtText(L10n::format("uninstall.done_ok", {verb()}));
    case Partial:
      return qtText(L10n::string("uninstall.done_partial"));
    case Failed:
      // The managed text needs both a route that ran and a result; a failure before either gets
      // the general one.
      return qtText(L10n::string(routeRan_ && result_ ? "uninstall.done_fail_managed"
                                                      : "uninstall.done_fail"));
  }
  return {};
}

CVTone::Tone UninstallSheetModel::routeTone() const {
  // A route that has not run is neither a success nor a failure, so it stays neutral.
  if (!routeRan_) {
    return CVTone::Tone::Neutral;
  }
  return routeRemovedApp() ? CVTone::Tone::Success : CVTone::Tone::Warning;
}

QString UninstallSheetModel::routeLine() const {
  // There is no line before a result, nor for a plain move to the Trash, which bundleLine()
  // reports instead.
  if (!result_ || (!isManagedRoute() && !programStays())) {
    return {};
  }
  // Must come before the switch: the texts there speak of a removal that was tried, and "not
  // removed" would read as a failure.
  if (!routeRan_) {
    return qtText(L10n::string("uninstall.step.kept"));
  }
  const bool removed = routeRemovedApp();
  switch (plan_.route) {
    case RemovalRoute::packageManager: {
      if (removed) {
        return qtText(L10n::format(
            "uninstall.step.package_removed",
            {static_cast<std::int64_t>(plan_.packages.size()), joined(plan_.packages)}));
      }
      // The removal would now take another set: name it, as the user confirmed the old one.
      const CleanupFailure* failure = routeFailure();
      // Both the error code and a detail are needed, as the detail is what the text shows as the
      // new set. If either is lacking, the general failure text below is used.
      if (hasErrorCode(*result_, "uninstall_package_set_changed") && failure != nullptr &&
          !failure->detail.empty()) {
        return qtText(L10n::format("uninstall.step.package_set_changed", {failure->detail}));
      }
      // Names the one package asked for, while the success text names the whole set removed with
      // it.
      return qtText(L10n::format("uninstall.step.package_failed", {plan_.package}));
    }
    case RemovalRoute::flatpak:
      return qtText(
          L10n::format(removed ? "uninstall.step.flatpak_removed" : "uninstall.step.flatpak_failed",
                       {app_.source.flatpakId}));
    case RemovalRoute::snap:
      return qtText(
          L10n::format(removed ? "uninstall.step.snap_removed" : "uninstall.step.snap_failed",
                       {app_.source.reference}));
    case RemovalRoute::trash:
    case RemovalRoute::privilegedTrash:
    case RemovalRoute::none:
      break;
  }
  return {};
}

// Finds the failure by the application's own path, so failures of leftovers are passed over. The
// pointer leads into result_ and must not be kept once that is replaced. Null means there is no
// result, the route did not run, it succeeded, or no failure carries that path.
const CleanupFailure* UninstallSheetModel::routeFailure() const {
  if (!result_ || !routeRan_ || routeRemovedApp()) {
    return nullptr;
  }
  const auto found =
      std::find_if(result_->failures.begin(), result_->failures.end(),
                   [this](const CleanupFailure& failure) { return failure.path == app_.path; });
  return found == result_->failures.end() ? nullptr : &*found;
}

QString UninstallSheetModel::routeFailureDetail() const {
  // A failure that is not null also proves that result_ holds a value, which is why the check for
  // null stands before the dereference below.
  const CleanupFailure* failure = routeFailure();
  // The route line names the other package set itself.
  if (failure == nullptr || failure->detail.empty() ||
      hasErrorCode(*result_, "uninstall_package_set_changed")) {
    return {};
  }
  return qtText(L10n::format("uninstall.step.failure_detail", {failure->detail}));
}

QString UninstallSheetModel::processedLine() const {
  if (!result_) {
    return {};
  }
  if (isManagedRoute() || programStays()) {
    // The route's own removal is no item of the Trash.
    const std::int64_t moved = result_->cleanedCount - (routeRemovedApp() ? 1 : 0);
    // afterRouteRemoval() adds one to the count for the application but leaves the Trash bytes
    // alone, so only the count is corrected: 4 with the application gives 3. The lower bound stops
    // a count of 0 from showing as -1.
    return qtText(L10n::format(
        "uninstall.processed_leftovers",
        {std::max<std::int64_t>(moved, 0), Format::fileBytes(result_->movedToTrashBytes)}));
  }
  return qtText(
      L10n::format("uninstall.processed_to_trash",
                   {result_->cleanedCount, Format::fileBytes(result_->movedToTrashBytes)}));
}

CVTone::Tone UninstallSheetModel::bundleTone() const {
  // Whether the bundle is still there matters only if it was meant to go; otherwise its presence
  // is no warning.
  if (!app_.canTrashAppBundle) {
    return CVTone::Tone::Neutral;
  }
  return bundlePresent() ? CVTone::Tone::Warning : CVTone::Tone::Success;
}

QString UninstallSheetModel::bundleLine() const {
  // The route line says where a desktop application went.
  if (isManagedRoute() || programStays()) {
    return {};
  }
  // The sentence is chosen from the tone, so the colour and the words cannot disagree. The default
  // case is the neutral tone of an application that was not to be trashed.
  switch (bundleTone()) {
    case CVTone::Tone::Warning:
      return qtText(L10n::format("uninstall.main_still", {app_.path}));
    case CVTone::Tone::Success:
      return qtText(L10n::string("uninstall.main_gone"));
    default:
      return qtText(L10n::string("uninstall.system_kept"));
  }
}

QList<UninstallErrorValue> UninstallSheetModel::errorValues() const {
  return UninstallErrorText::values(errors_);
}

QString UninstallSheetModel::keptLine() const {
  const Items kept = keptData();
  // Returns no line at all rather than one that reports zero bytes.
  if (kept.empty()) {
    return {};
  }
  return qtText(
      L10n::format("uninstall.retained_data", {Format::fileBytes(Rules::totalBytes(kept))}));
}

bool UninstallSheetModel::showsMain() const {
  // Managed routes are left out because routeLine() already tells how the application fared.
  return app_.canTrashAppBundle && !isManagedRoute() && bundlePresent();
}

}  // namespace corvane
