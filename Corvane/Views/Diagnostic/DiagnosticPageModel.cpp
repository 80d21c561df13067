/*
 * Feeds the health page from the scan service, the live monitor snapshot and the stored AI
 * settings. Changes in the service or the snapshot lead to one recompute, which rebuilds the held
 * score, texts and finding cards and then signals QML. Commands from the page start scans or hand
 * a finding to the navigation callbacks; their results come back through the service's change
 * signal. Quitting a process is the one longer path: it checks the target, asks for confirmation
 * and queues a rescan after the answer.
 */
#include "Views/Diagnostic/DiagnosticPageModel.hpp"

#include <QPointer>
#include <limits>
#include <utility>

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Services/Diagnostic/DiagnosticScore.hpp"
#include "Views/Diagnostic/DiagnosticPageRules.hpp"

namespace corvane {
namespace {

QString qText(const std::string& text) {
  return QString::fromStdString(text);
}

// An absent score becomes an invalid QVariant, which QML sees as undefined, so it stays distinct
// from a score of 0.
QVariant scoreValue(const std::optional<std::int64_t>& score) {
  return score ? QVariant(static_cast<qlonglong>(*score)) : QVariant();
}

DiagnosticFindingValue findingValue(const DiagnosticFinding& finding, Localizer& localizer) {
  QList<DiagnosticFindingActionValue> secondary;
  for (const DiagnosticPageRules::RowAction& action :
       DiagnosticPageRules::secondaryActions(finding)) {
    secondary.append(
        {.title = qText(action.title), .action = qText(std::string(rawValue(action.action)))});
  }
  // The raw text is what QML later hands back to `perform`, which parses it into the action again.
  const QString action = qText(std::string(rawValue(finding.action)));
  // The severity's raw number is carried over by a cast, so the numbering of both severity enums
  // must stay in step. Whether a finding came from the AI is read from the "ai-" start of its id.
  return {
      .id = qText(finding.id),
      .severity = static_cast<DiagnosticFindingSeverity::Severity>(rawValue(finding.severity)),
      .title = qText(finding.title),
      .detail = qText(finding.detail),
      .metric = qText(finding.metric.value_or("")),
      .action = action,
      .hasAction = action != QStringLiteral("none"),
      .actionTitle = qText(finding.actionTitle),
      .isAI = finding.id.starts_with("ai-"),
      .secondary = secondary,
      .optionsName = qText(localizer.format("workbench.finding_options", {finding.title})),
  };
}

// The cards of findings as the page reads them.
QList<DiagnosticFindingGroupValue> cardValues(const std::vector<DiagnosticFinding>& findings,
                                              Localizer& localizer) {
  QList<DiagnosticFindingGroupValue> groups;
  for (const DiagnosticPageRules::FindingGroup& group :
       DiagnosticPageRules::groupedFindings(findings)) {
    QList<DiagnosticFindingValue> items;
    for (const DiagnosticFinding& finding : group.items) {
      items.append(findingValue(finding, localizer));
    }
    const auto count = static_cast<std::int64_t>(group.items.size());
    groups.append({
        .kind = qText(std::string(rawValue(group.kind))),
        .title = qText(localizer.string(DiagnosticPageRules::findingKindTitleKey(group.kind))),
        .count = qText(localizer.formatCounted("diag.group.count", count, {count})),
        .items = items,
    });
  }
  return groups;
}

}  // namespace

DiagnosticPageModel::DiagnosticPageModel(QObject* parent)
    : DiagnosticPageModel(Services::application(), parent) {}

DiagnosticPageModel::DiagnosticPageModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), formatter_(services_.environment.localizer) {
  serviceChanges_ =
      services_.scan.changed().connect([this](DiagnosticScanService::Property) { recompute(); });
  if (services_.snapshotChanged != nullptr) {
    snapshotChanges_ = connectToObject(*services_.snapshotChanged, *this,
                                       [this](const MonitorSnapshot&) { recompute(); });
  }
  // Fills the held values once, so the getters have content before the first change arrives.
  recompute();
}

DiagnosticPageModel::~DiagnosticPageModel() = default;

void DiagnosticPageModel::setShown(bool shown) {
  if (shown == shown_) {
    return;
  }
  shown_ = shown;
  Q_EMIT shownChanged();
  if (!shown_) {
    return;
  }
  // The cached report is brought up to date before anything is computed from it, on both paths
  // below.
  refreshReport();
  // The stored settings (their keys come from the Secret Service) and the scan wait for the
  // application's first frame.
  if (services_.afterLaunch) {
    // Shows the refreshed report while the rest waits; appear() recomputes again once it has run.
    recompute();
    services_.afterLaunch([self = QPointer<DiagnosticPageModel>(this)] {
      // By the time this runs the page may be destroyed, hence the QPointer, or hidden again; in
      // both cases no settings are loaded and no scan starts.
      if (self && self->shown_) {
        self->appear();
      }
    });
  } else {
    appear();
  }
}

void DiagnosticPageModel::appear() {
  // The settings are read anew on each appearance, so a change made elsewhere counts when the page
  // is next shown.
  if (services_.loadSettings) {
    aiSettings_ = services_.loadSettings();
    aiSettingsLoaded_ = true;
  }
  // A result that is still fresh, or a scan already under way, makes another one needless. This
  // scan is not forced and does not use the AI.
  if (!services_.scan.hasFreshResult() && !services_.scan.isScanning()) {
    startScan(false, false);
  }
  recompute();
}

// Scanning state, phase hint and last error are asked of the service on each read, whereas
// summary, score, hints and groups are the values held since the last recompute.
bool DiagnosticPageModel::isScanning() const {
  return services_.scan.isScanning();
}

QString DiagnosticPageModel::phaseHint() const {
  return qText(services_.scan.phaseHint());
}

QString DiagnosticPageModel::lastScanTime() const {
  return lastScanTime_;
}

QString DiagnosticPageModel::lastError() const {
  return qText(services_.scan.lastError().value_or(""));
}

QString DiagnosticPageModel::greeting() const {
  return qText(localizer().format("diag.hello", {services_.userName}));
}

QString DiagnosticPageModel::summary() const {
  return summary_;
}

QString DiagnosticPageModel::statusTitle() const {
  return qText(localizer().string(DiagnosticPageRules::statusKey(breakdown_.total)));
}

DiagnosticPageModel::Tint DiagnosticPageModel::tint() const {
  // Mapped case by case, so the two enums need not share their numbering. The return after the
  // switch covers a value outside the enum.
  switch (DiagnosticPageRules::tint(breakdown_.total)) {
    case DiagnosticPageRules::Tint::secondary:
      return Tint::Secondary;
    case DiagnosticPageRules::Tint::success:
      return Tint::Success;
    case DiagnosticPageRules::Tint::warning:
      return Tint::Warning;
    case DiagnosticPageRules::Tint::danger:
      return Tint::Danger;
  }
  return Tint::Secondary;
}

QVariant DiagnosticPageModel::total() const {
  return scoreValue(breakdown_.total);
}

QVariant DiagnosticPageModel::loadScore() const {
  return scoreValue(breakdown_.loadScore);
}

QVariant DiagnosticPageModel::spaceScore() const {
  return scoreValue(breakdown_.spaceScore);
}

QVariant DiagnosticPageModel::memoryScore() const {
  return scoreValue(breakdown_.memoryScore);
}

QString DiagnosticPageModel::scoreMeta() const {
  return scoreMeta_;
}

QStringList DiagnosticPageModel::liveHints() const {
  QStringList list;
  for (const std::string& hint : hints_) {
    list.append(qText(hint));
  }
  return list;
}

QList<DiagnosticFindingGroupValue> DiagnosticPageModel::groups() const {
  return groups_;
}

bool DiagnosticPageModel::showsEmptyCard() const {
  // While a scan runs the card stays away, as findings may still arrive.
  return services_.scan.report().findings.empty() && !services_.scan.isScanning();
}

QString DiagnosticPageModel::emptyText() const {
  return qText(localizer().string(services_.scan.report().wasScanned() ? "diag.empty_round"
                                                                       : "diag.empty_never"));
}

bool DiagnosticPageModel::aiConfigured() const {
  // False until appear() has loaded the settings, so the initial aiSettings_ is not mistaken for
  // stored ones.
  return aiSettingsLoaded_ && DiagnosticPageRules::aiConfigured(aiSettings_);
}

void DiagnosticPageModel::tick() {
  // A hidden page needs no refresh, and during a scan the service's change signal drives the
  // recompute instead.
  if (!shown_ || services_.scan.isScanning()) {
    return;
  }
  refreshReport();
  recompute();
}

void DiagnosticPageModel::refreshCommand() {
  // Unlike rescan(), this command does nothing while the page is hidden.
  if (!shown_ || services_.scan.isScanning()) {
    return;
  }
  startScan(false, true);
}

void DiagnosticPageModel::languageChanged() {
  if (shown_) {
    refreshReport();
  }
  // Runs for a hidden page too, because the held texts are still in the previous language.
  recompute();
}

void DiagnosticPageModel::rescan() {
  if (!services_.scan.isScanning()) {
    startScan(false, true);
  }
}

void DiagnosticPageModel::aiReview() {
  if (aiConfigured() && !services_.scan.isScanning()) {
    startScan(true, true);
  }
}

void DiagnosticPageModel::perform(const QString& findingID, const QString& action) {
  const std::optional<FindingAction> parsed = fromRaw<FindingAction>(action.toStdString());
  // Unknown action text, or a finding the current report no longer has, makes the call do nothing.
  if (const std::optional<DiagnosticFinding> found = finding(findingID); found && parsed) {
    performAction(*parsed, *found);
  }
}

void DiagnosticPageModel::copyFinding(const QString& findingID) {
  if (const std::optional<DiagnosticFinding> found = finding(findingID);
      found && services_.callbacks.copy) {
    services_.callbacks.copy(DiagnosticPageRules::copyText(*found));
  }
}

void DiagnosticPageModel::askAssistant() {
  if (services_.callbacks.openAssistant) {
    services_.callbacks.openAssistant();
  }
}

void DiagnosticPageModel::dismissQuitMessage() {
  setQuitMessage({});
}

// A callback that was not supplied makes its action a silent no-op.
void DiagnosticPageModel::performAction(FindingAction action, const DiagnosticFinding& finding) {
  const Callbacks& callbacks = services_.callbacks;
  switch (action) {
    case FindingAction::openMonitor:
      if (callbacks.openMonitor) {
        callbacks.openMonitor(finding);
      }
      return;
    case FindingAction::openCleanupAndScan:
      if (callbacks.openCleanup) {
        callbacks.openCleanup(finding);
      }
      return;
    case FindingAction::openSoftware:
      if (callbacks.openSoftware) {
        callbacks.openSoftware(finding);
      }
      return;
    case FindingAction::quitProcess:
      quitProcess(finding.processPID, finding.processName);
      return;
    case FindingAction::openVavavo:
      askAssistant();
      return;
    case FindingAction::none:
      return;
  }
}

// Checks the target step by step, and the first failed check ends the call with its own message.
// Nothing is asked to exit before the user has confirmed.
void DiagnosticPageModel::quitProcess(std::optional<std::int64_t> pid,
                                      std::optional<std::string> name) {
  // One prompt at a time: a second request while one is open is dropped without a message. The
  // pending answer has its own copy of the pointer to this flag, so it can clear it without the
  // page.
  if (*confirming_) {
    return;
  }
  Localizer& texts = localizer();
  if (!pid) {
    setQuitMessage(texts.string("diag.quit.no_pid"));
    return;
  }
  const AppNavigator::QuitSupport support =
      services_.quitSupport ? services_.quitSupport() : AppNavigator::QuitSupport{};
  const TovikActionGuard::QuitContext context =
      support.guardContext ? support.guardContext() : TovikActionGuard::QuitContext{};
  // The later lookups take 32 bits, so the upper bound is tested before the cast; otherwise
  // 4294967708 would wrap to process 412. The null test comes first because applications is
  // dereferenced below.
  if (context.applications == nullptr || !TovikActionGuard::isSafeToQuit(*pid, context) ||
      *pid > std::numeric_limits<std::int32_t>::max()) {
    setQuitMessage(texts.string("diag.quit.blocked"));
    return;
  }
  const auto processID = static_cast<std::int32_t>(*pid);
  const std::optional<RunningApplication> application =
      context.applications->application(processID);
  // Read before the prompt and handed to the exit request in place of the bare number, since the
  // system may give that number to another process while the prompt is open.
  std::optional<MonitoredProcessIdentity> identity;
  if (application && support.readIdentity) {
    identity = support.readIdentity(processID);
  }
  if (!application || !identity) {
    setQuitMessage(texts.format("diag.quit.gone", {name.value_or(std::to_string(*pid))}));
    return;
  }
  std::string displayName = application->localizedName;
  // The application's own name comes first, then the finding's process name, then a text such as
  // "PID 412".
  if (displayName.empty()) {
    displayName = name.value_or("PID " + std::to_string(*pid));
  }
  // Tested before the prompt, so the user is not asked to confirm a quit that cannot be carried
  // out.
  if (!support.confirm || !support.requestExit) {
    setQuitMessage(texts.format("diag.quit.fail", {displayName}));
    return;
  }
  AppNavigator::QuitPrompt prompt{
      texts.format("diag.quit.confirm", {displayName}), texts.string("diag.quit.confirm_body"),
      texts.string("diag.quit.confirm_ok"), texts.string("diag.quit.confirm_cancel")};
  *confirming_ = true;
  // The answer may come after the page went: the request and the rescan hold only the service
  // and the queue; the outcome is shown only while the page lives.
  auto answer = [page = QPointer<DiagnosticPageModel>(this), confirming = confirming_,
                 requestExit = support.requestExit, identity = std::move(*identity), displayName,
                 processID, &scan = services_.scan, &queue = services_.mainQueue](bool confirmed) {
    *confirming = false;
    // The flag is already cleared, so declining leaves the page ready for another request, and no
    // rescan follows.
    if (!confirmed) {
      return;
    }
    // The exit request goes out even if the page is gone; only the message needs the page. The
    // rescan is queued whether or not the request succeeded.
    const bool requested = requestExit(identity) == MonitoredApplicationExit::Result::requested;
    if (page) {
      Localizer& localizer = page->localizer();
      page->setQuitMessage(
          requested ? localizer.format("diag.quit.sent", {displayName, std::int64_t{processID}})
                    : localizer.format("diag.quit.fail", {displayName}));
    }
    (void)queue.postAfter(rescanDelay, [&scan] { scan.scan(false, true, {}, {}); });
  };
  // The flag was set before this call, so an answer given at once, inside confirm, still leaves it
  // cleared.
  support.confirm(std::move(prompt), std::move(answer));
}

// The order matters: the breakdown needs the new snapshot, and the score basis and summary need
// the new breakdown. Signals go out only after every held value is set, so a handler reading
// several getters sees one consistent state.
void DiagnosticPageModel::recompute() {
  const DiagnosticScanService& scan = services_.scan;
  const DiagnosticReport& report = scan.report();
  // Taken once, so the hints and the score basis are judged at the same moment.
  const Clock::WallTime time = now();
  snapshot_ = services_.snapshot ? services_.snapshot() : MonitorSnapshot{};
  breakdown_ = DiagnosticScore::evaluateLive(snapshot_, report, scan.hasFreshResult(),
                                             services_.environment);
  std::vector<std::string> hints =
      DiagnosticPageRules::liveHints(snapshot_, report, time, localizer());
  // Compared before the move below overwrites the old hints; the groups follow the same pattern.
  const bool hintsChanged = hints != hints_;
  hints_ = std::move(hints);
  scoreMeta_ = qText(
      localizer().string(DiagnosticPageRules::scoreBasisKey(report, snapshot_, breakdown_, time)));
  summary_ = qText(
      DiagnosticPageRules::summaryLine(report, scan.isScanning(), breakdown_.total, localizer()));
  lastScanTime_ = report.wasScanned() ? qText(formatter_.shortTime(report.scannedAt)) : QString();
  QList<DiagnosticFindingGroupValue> groups = cardValues(report.findings, localizer());
  const bool groupsDiffer = groups != groups_;
  groups_ = std::move(groups);
  Q_EMIT changed();
  // Groups and hints have signals of their own, sent only on a real difference, so a new snapshot
  // with the same findings does not make views bound to them rebuild.
  if (groupsDiffer) {
    Q_EMIT groupsChanged();
  }
  if (hintsChanged) {
    Q_EMIT liveHintsChanged();
  }
}

void DiagnosticPageModel::refreshReport() {
  services_.scan.refreshCachedReport(services_.snapshot ? services_.snapshot() : MonitorSnapshot{},
                                     now());
}

void DiagnosticPageModel::startScan(bool useAI, bool force) {
  // Nothing is recomputed here; the service's change signal leads back to recompute().
  services_.scan.scan(useAI, force, {}, {});
}

void DiagnosticPageModel::setQuitMessage(const std::string& message) {
  quitMessage_ = qText(message);
  // Sent even when the text is the same, so a repeated failure is announced again. An empty text
  // clears the message.
  Q_EMIT quitMessageChanged();
}

std::optional<DiagnosticFinding> DiagnosticPageModel::finding(const QString& id) const {
  const std::string wanted = id.toStdString();
  for (const DiagnosticFinding& candidate : services_.scan.report().findings) {
    if (candidate.id == wanted) {
      // Returned as a copy, so the finding stays valid if the report is replaced while an action
      // on it runs.
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace corvane
