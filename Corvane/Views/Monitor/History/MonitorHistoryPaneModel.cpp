/*
 * Feeds the history tab from the recorder's archive and the pane's own selection state. User
 * actions change the state or the recorder, and refresh() then rebuilds the cached values and
 * signals the groups that changed. Recorder changes and language or defaults notifications lead to
 * the same refresh(). Row actions arrive as plain indices and are resolved through the identities
 * kept for the details on show. Quitting a process takes two steps, asking and confirming, after
 * which a separate exit object does the work and reports back.
 */
#include "Views/Monitor/History/MonitorHistoryPaneModel.hpp"

#include <QPointer>
#include <cmath>
#include <limits>

#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Foundation/Bridge/ReplaceIfChanged.hpp"
#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Services/DesktopIntegration/FileManagerReveal.hpp"
#include "Services/Navigation/AppNavigator.hpp"
#include "Views/Components/MonitorProcessMenu.hpp"
#include "Views/Monitor/History/MonitorHistoryExit.hpp"
#include "Views/Monitor/History/MonitorHistoryPresentation.hpp"

namespace corvane {
namespace {

using MonitorHistoryPresentation::seconds;

}  // namespace

MonitorHistoryPaneModel::MonitorHistoryPaneModel(QObject* parent)
    : MonitorHistoryPaneModel(
          Source{.recorder = MonitorService::shared().history().shared_from_this(),
                 .coordinator = &ResourceMutationCoordinator::shared(),
                 .mainQueue = &MainQueue::shared(),
                 .notifications = &NotificationCenter::shared(),
                 .openSoftware =
                     [](const std::string& path, const std::optional<std::string>& bundleID,
                        const std::string& name) {
                       AppNavigator::shared().focusSoftware(path, bundleID, name);
                     },
                 .reveal = {}},
          parent) {
  // The revealer needs this object as its parent, so `reveal` stays empty in the delegated
  // constructor and is filled in here. The refresh() that has already run does not use it.
  auto* revealer = new FileManagerReveal(this);
  source_.reveal = [revealer](const std::string& path) { revealer->reveal(path); };
}

MonitorHistoryPaneModel::MonitorHistoryPaneModel(Source source, QObject* parent)
    : QObject(parent), source_(std::move(source)), recorder_(source_.recorder) {
  // Fills the cached values before anything can read them; the connections below only keep them
  // current.
  refresh();
  recorderChanged_ = recorder_->changed.connect([this] { refresh(); });
  // The cached values hold finished text, such as the exit question and the sample counter, so a
  // language change has to rebuild them. Changes to the defaults take the same path.
  const auto onLanguage = [this](const Notification&) {
    sampleMenu_.languageChanged();
    refresh();
  };
  localeObserver_ = observeOnObject(*source_.notifications,
                                    std::string(LanguageResolver::localeDidChangeNotification),
                                    *this, onLanguage);
  defaultsObserver_ = observeOnObject(
      *source_.notifications, std::string(UserDefaults::didChangeNotification), *this, onLanguage);
}

MonitorHistoryPaneModel::~MonitorHistoryPaneModel() = default;

const std::vector<MonitorHistoryFrame>& MonitorHistoryPaneModel::frames() const {
  return state_.frames(recorder_->archive());
}

// Points into the vector that frames() returns, so the pointer must not be kept across a change of
// the state or the archive.
const MonitorHistoryFrame* MonitorHistoryPaneModel::frame() const {
  const std::vector<MonitorHistoryFrame>& shown = frames();
  const std::optional<std::size_t> index = state_.frameIndex(shown);
  return index ? &shown[*index] : nullptr;
}

// Rebuilds each group of values in full and emits its signal just when replaceIfChanged() reports
// a difference. It may therefore be called freely after any change. A new field belongs in the
// group whose signal its property uses, or the view will not notice it.
void MonitorHistoryPaneModel::refresh() {
  const MonitorHistoryArchive& archive = recorder_->archive();
  const std::vector<MonitorHistoryFrame>& shown = frames();
  const MonitorHistoryFrame* current = frame();
  // Null while no event is shown. The header, the action cards and the details all depend on this
  // one lookup, so they switch between event and general history together.
  const MonitorHistoryEvent* event = state_.event(archive);
  sampleMenu_.setFrames(shown);
  if (replaceIfChanged(controls_, Controls{.recording = recorder_->enabled(),
                                           .ready = recorder_->ready(),
                                           .storageFailed = recorder_->storageFailed(),
                                           .retentionHours = archive.retentionHours,
                                           .clearEnabled = MonitorHistoryRules::clearEnabled(
                                               recorder_->ready(), archive)})) {
    Q_EMIT controlsChanged();
  }
  if (replaceIfChanged(view_, View{.showDay = state_.showDay,
                                   .event = event ? MonitorHistoryPresentation::header(*event)
                                                  : MonitorHistoryEventValue{},
                                   .eventShown = event != nullptr,
                                   .hasSamples = MonitorHistoryRules::hasSamples(shown),
                                   .rangeStart = shown.empty() ? 0 : seconds(shown.front().time),
                                   .rangeEnd = shown.empty() ? 0 : seconds(shown.back().time),
                                   .selection = state_.selectedTime
                                                    ? std::optional(seconds(*state_.selectedTime))
                                                    : std::nullopt,
                                   .stepper = makeStepper()})) {
    Q_EMIT viewChanged();
  }
  if (replaceIfChanged(trends_, MonitorHistoryPresentation::trends(shown, current))) {
    Q_EMIT trendsChanged();
  }
  MonitorHistoryDetailsValue details;
  if (current != nullptr) {
    details = MonitorHistoryPresentation::details(*current, event != nullptr, rowIdentities_);
  } else {
    // Without a frame there are no rows, so the old identities have to go. Otherwise an index from
    // the earlier rows would still resolve to a process and could be used to quit it.
    rowIdentities_.clear();
  }
  if (replaceIfChanged(details_, std::move(details))) {
    Q_EMIT detailsChanged();
  }
  if (replaceIfChanged(
          events_,
          Events{.events = MonitorHistoryPresentation::events(archive),
                 .actionCards = event ? MonitorHistoryPresentation::actionCards(archive, event->id)
                                      : QList<MonitorHistoryActionValue>{}})) {
    Q_EMIT eventsChanged();
  }
  if (replaceIfChanged(
          actions_,
          Actions{.quitEnabled = MonitorHistoryRules::exitEnabled(recorder_->enabled(),
                                                                  state_.actionBusy, archive),
                  .confirmClear = state_.confirmClear,
                  .exitPending = state_.exitTarget.has_value(),
                  .exitBody = qtText(L10n::format(
                      "history.exit_body",
                      {state_.exitTarget ? state_.exitTarget->ownerName : std::string()})),
                  .actionBusy = state_.actionBusy,
                  .resourceBusy = state_.resourceBusy})) {
    Q_EMIT actionsChanged();
  }
}

void MonitorHistoryPaneModel::setShowDay(bool showDay) {
  if (state_.showDay != showDay) {
    state_.showDay = showDay;
    refresh();
  }
}

double MonitorHistoryPaneModel::selection() const {
  // NaN stands for no selection, as a plain double has no empty value. selectTime() ignores NaN,
  // so handing this value back changes nothing.
  return view_.selection.value_or(std::numeric_limits<double>::quiet_NaN());
}

MonitorHistoryStepperValue MonitorHistoryPaneModel::makeStepper() const {
  const std::vector<MonitorHistoryFrame>& shown = frames();
  const MonitorHistoryFrame* current = frame();
  const MonitorHistoryRules::Stepper step =
      MonitorHistoryRules::stepper(shown, current, state_.selectedTime);
  // The index stays -1 and the counter empty when the stepper has no position, while the time then
  // depends only on whether there is a current frame.
  MonitorHistoryStepperValue made{.time = qtText(current ? Format::mediumTime(current->time)
                                                         : std::string(Format::missingValue)),
                                  .counter = {},
                                  .canGoBack = step.canGoBack,
                                  .canGoForward = step.canGoForward,
                                  .canGoLatest = step.canGoLatest,
                                  .index = step.index ? static_cast<int>(*step.index) : -1};
  if (step.index) {
    // The index counts from 0 and the text from 1: index 2 among 10 frames gives the figures 3 and
    // 10.
    made.counter =
        qtText(L10n::format("history.sample_counter", {static_cast<std::int64_t>(*step.index + 1),
                                                       static_cast<std::int64_t>(shown.size())}));
  }
  return made;
}

void MonitorHistoryPaneModel::setRecording(bool enabled) {
  // Copied before the call, because the recorder may signal a change from within setEnabled() and
  // so update `controls_` early. If the values still match afterwards, refresh() has emitted
  // nothing and the signal is sent by hand below.
  const Controls before = controls_;
  recorder_->setEnabled(enabled);
  refresh();
  // The switch shows what the recorder publishes, also when it ignored the call.
  if (controls_ == before) {
    Q_EMIT controlsChanged();
  }
}

void MonitorHistoryPaneModel::setRetention(int hours) {
  // No refresh() follows here. The new hours reach the view with the next one, such as the one run
  // by the recorder's `changed` signal.
  recorder_->setRetentionHours(hours);
}

void MonitorHistoryPaneModel::mark() {
  const std::optional<UUID> marked = recorder_->mark();
  // The state is given the result even when the recorder returned no event, so both cases are
  // decided there.
  state_.applyMark(marked);
  refresh();
}

void MonitorHistoryPaneModel::requestClear() {
  state_.confirmClear = true;
  refresh();
}

// Either answer closes the question; only a confirmed one touches the archive.
void MonitorHistoryPaneModel::answerClear(bool confirmed) {
  state_.confirmClear = false;
  if (confirmed) {
    recorder_->clear();
    // The event on show may have gone with the cleared archive, so the pane leaves it.
    state_.showGeneralHistory();
  }
  refresh();
}

void MonitorHistoryPaneModel::back() {
  state_.showGeneralHistory();
  refresh();
}

// An id that cannot be parsed, or that matches no event in the archive, leaves the selection as it
// was. The state receives the archive's own event rather than the id from the view.
void MonitorHistoryPaneModel::selectEvent(const QString& id) {
  const std::optional<UUID> wanted = UUID::fromString(id.toStdString());
  if (!wanted) {
    return;
  }
  for (const MonitorHistoryEvent& candidate : recorder_->archive().events) {
    if (candidate.id == *wanted) {
      state_.selectEvent(candidate);
      refresh();
      // Leaves the loop at once, since the search is done and nothing should use the archive's
      // iterators after the refresh.
      return;
    }
  }
}

void MonitorHistoryPaneModel::selectTime(double secondsSinceEpoch) {
  if (!std::isfinite(secondsSinceEpoch)) {
    return;
  }
  // The time is stored as given and need not match a sample exactly; choosing the frame for it is
  // left to the state's lookup.
  state_.selectedTime = MonitorHistoryPresentation::wallTime(secondsSinceEpoch);
  refresh();
}

void MonitorHistoryPaneModel::stepBack() {
  step(false);
}

void MonitorHistoryPaneModel::stepForward() {
  step(true);
}

// Computes the stepper afresh rather than using the cached one, so the step starts from the
// present frames. When there is no neighbour in that direction, nothing changes and no refresh
// runs.
void MonitorHistoryPaneModel::step(bool forward) {
  const MonitorHistoryRules::Stepper stepper =
      MonitorHistoryRules::stepper(frames(), frame(), state_.selectedTime);
  if (const std::optional<Clock::WallTime> next =
          forward ? stepper.nextTime : stepper.previousTime) {
    state_.selectedTime = next;
    refresh();
  }
}

void MonitorHistoryPaneModel::latest() {
  // The latest sample is expressed as no selected time, not as the time of the newest frame. A
  // stored time would stay behind when further samples arrive.
  state_.selectedTime.reset();
  refresh();
}

void MonitorHistoryPaneModel::chooseSample(int index) {
  const std::vector<MonitorHistoryFrame>& shown = frames();
  if (index < 0 || static_cast<std::size_t>(index) >= shown.size()) {
    return;
  }
  // Keeps the sample's time instead of its index, because an index would point to another sample
  // once frames are added or dropped.
  state_.selectedTime = shown[static_cast<std::size_t>(index)].time;
  refresh();
}

// Null has two causes: the row is outside the list, or the row is there but has no identity.
// Callers treat both as nothing to do. The pointer leads into `rowIdentities_`, which refresh()
// may refill, so copy the identity before refreshing.
const MonitoredProcessIdentity* MonitorHistoryPaneModel::rowIdentity(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rowIdentities_.size()) {
    return nullptr;
  }
  const std::optional<MonitoredProcessIdentity>& identity =
      rowIdentities_[static_cast<std::size_t>(row)];
  return identity ? &*identity : nullptr;
}

// Only stores a copy of the identity as the pending target; nothing is sent before confirmExit().
// The checks are repeated here because the row index comes from the view and may be late. A
// process without an application path, or a pane without an event, never gets as far as the
// question.
void MonitorHistoryPaneModel::askExit(int row) {
  const MonitoredProcessIdentity* identity = rowIdentity(row);
  if (identity == nullptr || !identity->appPath || !eventShown() || !quitEnabled()) {
    return;
  }
  state_.exitTarget = *identity;
  refresh();
}

void MonitorHistoryPaneModel::confirmExit() {
  if (!state_.exitTarget) {
    return;
  }
  // Copied first, because the reset on the next line destroys the stored target. A second
  // confirmation then finds no target and returns.
  const MonitoredProcessIdentity target = *state_.exitTarget;
  state_.exitTarget.reset();
  runExit(target);
  refresh();
}

void MonitorHistoryPaneModel::runExit(const MonitoredProcessIdentity& target) {
  // The state has the last word: when it returns no start, no exit is created.
  const std::optional<MonitorHistoryPaneState::ExitStart> start = state_.confirmExit(target);
  if (!start) {
    return;
  }
  // Shows what confirmExit() changed in the state before the exit is posted.
  refresh();
  MonitorHistoryExit::start(
      {.recorder = recorder_, .coordinator = source_.coordinator, .mainQueue = source_.mainQueue},
      start->eventID, start->target,
      [pane = QPointer<MonitorHistoryPaneModel>(this)](bool leaseRefused) {
        // The exit can outlast the pane, as it may hold its lease for 65 seconds. The QPointer
        // turns null when the pane is destroyed, and the result is then dropped.
        if (pane) {
          pane->finishExit(leaseRefused);
        }
      });
}

void MonitorHistoryPaneModel::finishExit(bool leaseRefused) {
  state_.finishExit(leaseRefused);
  refresh();
}

void MonitorHistoryPaneModel::cancelExit() {
  // Taken before cancelExit(), which may clear the target that the record below needs.
  const std::optional<MonitoredProcessIdentity> target = state_.exitTarget;
  const std::optional<UUID> eventID = state_.cancelExit();
  if (target && eventID) {
    // A declined quit is recorded too. The final true sets it apart from one carried out, for
    // which MonitorHistoryExit passes false.
    recorder_->recordAction(*eventID, *target, true);
  }
  refresh();
}

void MonitorHistoryPaneModel::dismissBusy() {
  state_.resourceBusy = false;
  refresh();
}

void MonitorHistoryPaneModel::openSoftware(int row) {
  const MonitoredProcessIdentity* identity = rowIdentity(row);
  if (identity == nullptr || !source_.openSoftware) {
    return;
  }
  // Does nothing for a process without a bundle path, so plain executables cannot be opened this
  // way.
  if (const std::optional<std::string> bundle = MonitorHistoryPresentation::bundlePath(*identity)) {
    source_.openSoftware(*bundle, identity->bundleID, identity->ownerName);
  }
}

void MonitorHistoryPaneModel::reveal(int row) {
  const MonitoredProcessIdentity* identity = rowIdentity(row);
  if (identity == nullptr || !source_.reveal) {
    return;
  }
  if (const std::optional<std::string> bundle = MonitorHistoryPresentation::bundlePath(*identity)) {
    source_.reveal(*bundle);
  }
}

QString MonitorHistoryPaneModel::copyPIDText(int row) const {
  const MonitoredProcessIdentity* identity = rowIdentity(row);
  // A row without an identity gives an empty string, which the caller should take as nothing to
  // copy.
  return identity ? qtText(MonitorProcessMenu::copyPIDText(identity->ownerName, identity->pid))
                  : QString();
}

}  // namespace corvane
