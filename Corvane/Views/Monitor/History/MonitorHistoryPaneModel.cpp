#include "Views/Monitor/History/MonitorHistoryPaneModel.hpp"

#include <QPointer>
#include <cmath>
#include <limits>

#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Bridge/ObjectThread.hpp"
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
  auto* revealer = new FileManagerReveal(this);
  source_.reveal = [revealer](const std::string& path) { revealer->reveal(path); };
}

MonitorHistoryPaneModel::MonitorHistoryPaneModel(Source source, QObject* parent)
    : QObject(parent), source_(std::move(source)), recorder_(source_.recorder) {
  refresh();
  recorderChanged_ = recorder_->changed.connect([this] { refresh(); });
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

const MonitorHistoryFrame* MonitorHistoryPaneModel::frame() const {
  const std::vector<MonitorHistoryFrame>& shown = frames();
  const std::optional<std::size_t> index = state_.frameIndex(shown);
  return index ? &shown[*index] : nullptr;
}

void MonitorHistoryPaneModel::refresh() {
  const std::vector<MonitorHistoryFrame>& shown = frames();
  const MonitorHistoryFrame* current = frame();
  sampleMenu_.setFrames(shown);
  trends_ = MonitorHistoryPresentation::trends(shown, current);
  events_ = MonitorHistoryPresentation::events(recorder_->archive());
  details_ = current ? MonitorHistoryPresentation::details(*current, eventShown(), rowIdentities_)
                     : QVariantMap{};
  if (current == nullptr) {
    rowIdentities_.clear();
  }
  Q_EMIT changed();
}

bool MonitorHistoryPaneModel::clearEnabled() const {
  return MonitorHistoryRules::clearEnabled(recorder_->ready(), recorder_->archive());
}

void MonitorHistoryPaneModel::setShowDay(bool showDay) {
  if (state_.showDay != showDay) {
    state_.showDay = showDay;
    refresh();
  }
}

QVariantMap MonitorHistoryPaneModel::event() const {
  const MonitorHistoryEvent* shown = state_.event(recorder_->archive());
  if (shown == nullptr) {
    return {};
  }
  return {{QStringLiteral("kind"), qtText(MonitorHistoryPresentation::kindText(shown->kind))},
          {QStringLiteral("time"), qtText(Format::mediumTime(shown->time))},
          {QStringLiteral("state"), qtText(MonitorHistoryPresentation::stateText(shown->state))}};
}

bool MonitorHistoryPaneModel::eventShown() const {
  return state_.event(recorder_->archive()) != nullptr;
}

bool MonitorHistoryPaneModel::hasSamples() const {
  return MonitorHistoryRules::hasSamples(frames());
}

double MonitorHistoryPaneModel::rangeStart() const {
  const std::vector<MonitorHistoryFrame>& shown = frames();
  return shown.empty() ? 0 : seconds(shown.front().time);
}

double MonitorHistoryPaneModel::rangeEnd() const {
  const std::vector<MonitorHistoryFrame>& shown = frames();
  return shown.empty() ? 0 : seconds(shown.back().time);
}

double MonitorHistoryPaneModel::selection() const {
  return state_.selectedTime ? seconds(*state_.selectedTime)
                             : std::numeric_limits<double>::quiet_NaN();
}

QVariantMap MonitorHistoryPaneModel::stepper() const {
  const std::vector<MonitorHistoryFrame>& shown = frames();
  const MonitorHistoryFrame* current = frame();
  const MonitorHistoryRules::Stepper step =
      MonitorHistoryRules::stepper(shown, current, state_.selectedTime);
  QVariantMap made{{QStringLiteral("time"), qtText(current ? Format::mediumTime(current->time)
                                                           : std::string(Format::missingValue))},
                   {QStringLiteral("canGoBack"), step.canGoBack},
                   {QStringLiteral("canGoForward"), step.canGoForward},
                   {QStringLiteral("canGoLatest"), step.canGoLatest},
                   {QStringLiteral("index"), step.index ? static_cast<int>(*step.index) : -1},
                   {QStringLiteral("counter"), QString()}};
  if (step.index) {
    made[QStringLiteral("counter")] =
        qtText(L10n::format("history.sample_counter", {static_cast<std::int64_t>(*step.index + 1),
                                                       static_cast<std::int64_t>(shown.size())}));
  }
  return made;
}

bool MonitorHistoryPaneModel::quitEnabled() const {
  return MonitorHistoryRules::exitEnabled(recorder_->enabled(), state_.actionBusy,
                                          recorder_->archive());
}

QVariantList MonitorHistoryPaneModel::actionCards() const {
  const MonitorHistoryEvent* shown = state_.event(recorder_->archive());
  return shown ? MonitorHistoryPresentation::actionCards(recorder_->archive(), shown->id)
               : QVariantList{};
}

QString MonitorHistoryPaneModel::exitBody() const {
  return qtText(L10n::format("history.exit_body",
                             {state_.exitTarget ? state_.exitTarget->ownerName : std::string()}));
}

void MonitorHistoryPaneModel::setRecording(bool enabled) {
  recorder_->setEnabled(enabled);
  // The switch shows what the recorder publishes, also when it ignored the call.
  Q_EMIT changed();
}

void MonitorHistoryPaneModel::setRetention(int hours) {
  recorder_->setRetentionHours(hours);
}

void MonitorHistoryPaneModel::mark() {
  const std::optional<UUID> marked = recorder_->mark();
  state_.applyMark(marked);
  refresh();
}

void MonitorHistoryPaneModel::requestClear() {
  state_.confirmClear = true;
  Q_EMIT changed();
}

void MonitorHistoryPaneModel::answerClear(bool confirmed) {
  state_.confirmClear = false;
  if (confirmed) {
    recorder_->clear();
    state_.showGeneralHistory();
  }
  refresh();
}

void MonitorHistoryPaneModel::back() {
  state_.showGeneralHistory();
  refresh();
}

void MonitorHistoryPaneModel::selectEvent(const QString& id) {
  const std::optional<UUID> wanted = UUID::fromString(id.toStdString());
  if (!wanted) {
    return;
  }
  for (const MonitorHistoryEvent& candidate : recorder_->archive().events) {
    if (candidate.id == *wanted) {
      state_.selectEvent(candidate);
      refresh();
      return;
    }
  }
}

void MonitorHistoryPaneModel::selectTime(double secondsSinceEpoch) {
  if (!std::isfinite(secondsSinceEpoch)) {
    return;
  }
  state_.selectedTime = MonitorHistoryPresentation::wallTime(secondsSinceEpoch);
  refresh();
}

void MonitorHistoryPaneModel::stepBack() {
  step(false);
}

void MonitorHistoryPaneModel::stepForward() {
  step(true);
}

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
  state_.selectedTime.reset();
  refresh();
}

void MonitorHistoryPaneModel::chooseSample(int index) {
  const std::vector<MonitorHistoryFrame>& shown = frames();
  if (index < 0 || static_cast<std::size_t>(index) >= shown.size()) {
    return;
  }
  state_.selectedTime = shown[static_cast<std::size_t>(index)].time;
  refresh();
}

const MonitoredProcessIdentity* MonitorHistoryPaneModel::rowIdentity(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rowIdentities_.size()) {
    return nullptr;
  }
  const std::optional<MonitoredProcessIdentity>& identity =
      rowIdentities_[static_cast<std::size_t>(row)];
  return identity ? &*identity : nullptr;
}

void MonitorHistoryPaneModel::askExit(int row) {
  const MonitoredProcessIdentity* identity = rowIdentity(row);
  if (identity == nullptr || !identity->appPath || !eventShown() || !quitEnabled()) {
    return;
  }
  state_.exitTarget = *identity;
  Q_EMIT changed();
}

void MonitorHistoryPaneModel::confirmExit() {
  if (!state_.exitTarget) {
    return;
  }
  const MonitoredProcessIdentity target = *state_.exitTarget;
  state_.exitTarget.reset();
  runExit(target);
  Q_EMIT changed();
}

void MonitorHistoryPaneModel::runExit(const MonitoredProcessIdentity& target) {
  const std::optional<MonitorHistoryPaneState::ExitStart> start = state_.confirmExit(target);
  if (!start) {
    return;
  }
  Q_EMIT changed();
  MonitorHistoryExit::start(
      {.recorder = recorder_, .coordinator = source_.coordinator, .mainQueue = source_.mainQueue},
      start->eventID, start->target,
      [pane = QPointer<MonitorHistoryPaneModel>(this)](bool leaseRefused) {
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
  const std::optional<MonitoredProcessIdentity> target = state_.exitTarget;
  const std::optional<UUID> eventID = state_.cancelExit();
  if (target && eventID) {
    recorder_->recordAction(*eventID, *target, true);
  }
  Q_EMIT changed();
}

void MonitorHistoryPaneModel::dismissBusy() {
  state_.resourceBusy = false;
  Q_EMIT changed();
}

void MonitorHistoryPaneModel::openSoftware(int row) {
  const MonitoredProcessIdentity* identity = rowIdentity(row);
  if (identity == nullptr || !source_.openSoftware) {
    return;
  }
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
  return identity ? qtText(MonitorProcessMenu::copyPIDText(identity->ownerName, identity->pid))
                  : QString();
}

}  // namespace corvane
