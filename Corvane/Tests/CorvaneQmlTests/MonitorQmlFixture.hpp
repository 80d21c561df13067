// The monitor page's fixture for QML tests: a dashboard model, a page model and a status line over
// a snapshot signal, a manual clock and a fake model of the fixture's own. The sample snapshot of
// the C++ tests is published on request; the interval, the assistant configuration and the
// model's answer are set by the test. The navigator is the application's. The network tab's model
// and the address change notice use user defaults and notifications of the fixture's own, in
// which the sample's address change counts as announced until the test forgets it. The history
// tab's model runs on a real recorder over the history tests' sample archive. The resource panes'
// model follows the same feed and clock: `publishPanes` publishes the resource tabs' sample,
// `advance` moves the clock on, and volumes asked to be revealed are recorded.
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <memory>
#include <vector>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/Navigation/AppNavigator.hpp"
#include "Tests/CorvaneTests/Views/Monitor/History/MonitorHistoryRig.hpp"
#include "Tests/CorvaneTests/Views/Monitor/MonitorNetworkSample.hpp"
#include "Tests/CorvaneTests/Views/Monitor/MonitorSample.hpp"
#include "Views/Monitor/MonitorAIAssistObject.hpp"
#include "Views/Monitor/MonitorDashboardModel.hpp"
#include "Views/Monitor/MonitorNetworkPaneModel.hpp"
#include "Views/Monitor/MonitorPageModel.hpp"
#include "Views/Monitor/MonitorResourcePanesModel.hpp"

class MonitorQmlFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(
      corvane::MonitorDashboardModel* dashboardModel READ dashboardModel NOTIFY modelsChanged)
  Q_PROPERTY(corvane::MonitorAIAssistObject* statusLine READ statusLine NOTIFY modelsChanged)
  Q_PROPERTY(int requests READ requests NOTIFY modelsChanged)
  Q_PROPERTY(corvane::MonitorNetworkPaneModel* networkModel READ networkModel NOTIFY modelsChanged)
  // Address change notifications posted, and history clears asked for, since the last reset.
  Q_PROPERTY(int ipPosts READ ipPosts NOTIFY modelsChanged)
  Q_PROPERTY(int clears READ clears NOTIFY modelsChanged)
  Q_PROPERTY(corvane::MonitorResourcePanesModel* panesModel READ panesModel NOTIFY modelsChanged)
  Q_PROPERTY(QStringList revealed READ revealed NOTIFY modelsChanged)

 public:
  using QObject::QObject;

  class Feed final : public corvane::MonitorAIAssist::Feed {
   public:
    [[nodiscard]] corvane::MonitorSnapshot snapshot() const override { return current; }
    [[nodiscard]] corvane::Signal<const corvane::MonitorSnapshot&>& snapshotChanged() override {
      return changed;
    }
    corvane::MonitorSnapshot current;
    corvane::Signal<const corvane::MonitorSnapshot&> changed;
  };

  [[nodiscard]] corvane::MonitorDashboardModel* dashboardModel() const { return dashboard_.get(); }
  [[nodiscard]] corvane::MonitorAIAssistObject* statusLine() const { return statusObject_.get(); }
  [[nodiscard]] int requests() const { return static_cast<int>(completions_.size()); }
  [[nodiscard]] corvane::MonitorNetworkPaneModel* networkModel() const { return network_.get(); }
  [[nodiscard]] int ipPosts() const { return ipPosts_; }
  [[nodiscard]] int clears() const { return clears_; }
  [[nodiscard]] corvane::MonitorResourcePanesModel* panesModel() const { return panes_.get(); }
  [[nodiscard]] QStringList revealed() const { return revealed_; }

  // Fresh models on an empty snapshot at the sample's time; the assistant not configured.
  Q_INVOKABLE void reset() {
    statusObject_.reset();
    assist_.reset();
    dashboard_.reset();
    network_.reset();
    ipSpy_ = corvane::Connection();
    defaults_.reset();
    ipPosts_ = 0;
    clears_ = 0;
    defaults_ = std::make_unique<corvane::UserDefaults>(
        folder_ / ("defaults-" + std::to_string(++resets_) + ".json"), ipNotifications_);
    (void)defaults_->set(corvane::MonitorAIAssist::announcedChangeIDKey,
                         corvane::testing::sampleChangeID.uuidString());
    ipSpy_ = ipNotifications_.addObserver(
        std::string(corvane::MonitorAIAssist::ipExitChangedNotification),
        [this](const corvane::Notification&) {
          ++ipPosts_;
          Q_EMIT modelsChanged();
        });
    panes_.reset();
    revealed_.clear();
    completions_.clear();
    configured_ = false;
    interval_ = 1;
    clock_ = std::make_shared<corvane::ManualClock>(corvane::testing::monitorSampleTime);
    queue_ = std::make_unique<corvane::MainQueue>(clock_);
    feed_ = std::make_shared<Feed>();
    feed_->current = corvane::MonitorSnapshot::empty(clock_->now());
    dashboard_ =
        std::make_unique<corvane::MonitorDashboardModel>(corvane::MonitorDashboardModel::Source{
            .current = feed_->current,
            .snapshotChanged = &feed_->changed,
            .clock = clock_,
            .notifications = &corvane::NotificationCenter::shared(),
            .windowDays = [] { return 3; },
            .statusInterval = std::chrono::hours(1),
            .exitInterval = std::chrono::hours(1)});
    panes_ = std::make_unique<corvane::MonitorResourcePanesModel>(
        corvane::MonitorResourcePanesModel::Source{
            .current = feed_->current,
            .snapshotChanged = &feed_->changed,
            .clock = clock_,
            .notifications = &corvane::NotificationCenter::shared(),
            .reveal = [this](const std::string& path) {
              revealed_.append(QString::fromStdString(path));
              Q_EMIT modelsChanged();
            }});
    assist_ = std::make_unique<corvane::MonitorAIAssist>(corvane::MonitorAIAssist::Environment{
        .mainQueue = queue_.get(),
        .clock = clock_,
        .loadSettings = [this] { return settings(); },
        .chat =
            [this](corvane::AIClient::ChatRequest, corvane::AIClient::ChatCompletion completion,
                   corvane::CancellationToken) {
              completions_.push_back(std::move(completion));
              Q_EMIT modelsChanged();
            },
        .defaults = defaults_.get(),
        .notifications = &ipNotifications_});
    network_ = std::make_unique<corvane::MonitorNetworkPaneModel>(
        corvane::MonitorNetworkPaneModel::Source{.current = feed_->current,
                                                 .snapshotChanged = &feed_->changed,
                                                 .clock = clock_,
                                                 .notifications = &ipNotifications_,
                                                 .defaults = defaults_.get(),
                                                 .echoAvailable = true,
                                                 .clearIPHistory = [this] {
                                                   ++clears_;
                                                   Q_EMIT modelsChanged();
                                                 }});
    statusObject_ =
        std::make_unique<corvane::MonitorAIAssistObject>(*assist_, [this] { return feed_; });
    Q_EMIT modelsChanged();
  }

  // A page model over the fixture's interval and no tools, on the application's navigator.
  Q_INVOKABLE corvane::MonitorPageModel* makePageModel(QObject* parent) {
    auto* model = new corvane::MonitorPageModel(
        corvane::MonitorPageModel::Source{
            .refreshInterval = [this] { return interval_; },
            .setRefreshInterval =
                [this](int seconds) {
                  if (seconds != interval_) {
                    interval_ = seconds;
                    intervalChanged_.emit(seconds);
                  }
                },
            .refreshIntervalChanged = &intervalChanged_,
            .cliTools = [] { return std::vector<corvane::CliTool>{}; },
            .softwareChanged = &softwareChanged_,
            .replaceOwners = [](const std::map<std::string, std::string>&) {},
            .navigator = &corvane::AppNavigator::shared()},
        parent);
    // The page that holds it destroys it, as the page area's page does.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
  }

  // A history model over the sample archive, recording; null when the recorder did not start.
  Q_INVOKABLE corvane::MonitorHistoryPaneModel* makeHistoryModel(QObject* parent) {
    history_ = std::make_unique<corvane::testing::MonitorHistoryRig>();
    if (!history_->start(corvane::testing::sampleHistoryArchive(), true)) {
      return nullptr;
    }
    corvane::MonitorHistoryPaneModel::Source source = history_->source();
    source.notifications = &corvane::NotificationCenter::shared();
    auto* model = new corvane::MonitorHistoryPaneModel(std::move(source), parent);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
  }
  // The id of the history's event `index` (oldest first).
  Q_INVOKABLE QString historyEventID(int index) const {
    return QString::fromStdString(
        history_->recorder->archive().events.at(static_cast<std::size_t>(index)).id.uuidString());
  }
  [[nodiscard]] Q_INVOKABLE int historyLeases() const {
    return static_cast<int>(history_->coordinator.leaseCount());
  }
  Q_INVOKABLE void drainHistory() { history_->queue.drain(); }

  Q_INVOKABLE void publishSample() {
    feed_->current = corvane::testing::monitorSample();
    feed_->changed.emit(feed_->current);
    queue_->drain();
  }
  // The sample with a full network reading; `changes` more address changes (newest first, an
  // hour apart) on top of its history.
  Q_INVOKABLE void publishNetworkSample(int changes = 0) {
    feed_->current = corvane::testing::monitorNetworkSample();
    auto& history = feed_->current.networkOverview.ipHistory;
    for (int index = changes; index > 0; --index) {
      corvane::IPHistoryEntry change;
      change.date = clock_->now() - std::chrono::hours(index);
      change.from = "192.0.2." + std::to_string(index + 1);
      change.to = "192.0.2." + std::to_string(index);
      change.city = "Zürich";
      change.country = "Switzerland";
      change.countryCode = "CH";
      change.interfaceName = "wlp2s0";
      history.insert(history.begin(), change);
    }
    feed_->changed.emit(feed_->current);
    queue_->drain();
  }
  // The network sample without a primary interface, a link, details or recorded events.
  Q_INVOKABLE void publishBareNetwork() {
    feed_->current = corvane::testing::monitorSample();
    feed_->current.networkOverview = corvane::NetworkOverview::empty();
    feed_->changed.emit(feed_->current);
    queue_->drain();
  }
  // Writes the fixture's own defaults: a Boolean, an integer or a text.
  Q_INVOKABLE bool setNetworkDefault(const QString& key, const QVariant& value) {
    corvane::PropertyValue stored;
    if (value.typeId() == QMetaType::Bool) {
      stored = value.toBool();
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Double) {
      stored = static_cast<std::int64_t>(value.toDouble());
    } else {
      stored = value.toString().toStdString();
    }
    return defaults_->set(key.toStdString(), stored).hasValue();
  }
  [[nodiscard]] Q_INVOKABLE QVariant networkDefault(const QString& key) const {
    const auto days = defaults_->integer(key.toStdString());
    return days ? QVariant(static_cast<int>(*days)) : QVariant();
  }
  // Lets the sample's change be announced at the next check.
  Q_INVOKABLE void forgetIPAnnouncement() {
    (void)defaults_->remove(corvane::MonitorAIAssist::announcedChangeIDKey);
  }
  // The resource tabs' sample: "full" as taken; "stale" with every reading 16 seconds old;
  // "empty" with no GPU, volume or sensor reading and the sensor source unopened.
  Q_INVOKABLE void publishPanes(const QString& variant) {
    corvane::MonitorSnapshot snapshot = corvane::testing::monitorPanesSample();
    if (variant == QStringLiteral("stale")) {
      clock_->setNow(corvane::testing::monitorSampleTime + std::chrono::seconds(16));
    } else {
      clock_->setNow(corvane::testing::monitorSampleTime);
    }
    if (variant == QStringLiteral("empty")) {
      snapshot.gpus.clear();
      snapshot.disks.clear();
      snapshot.sensors.clear();
      snapshot.diskActivity.reset();
      snapshot.sensorsAvailable = false;
    }
    feed_->current = snapshot;
    feed_->changed.emit(feed_->current);
    queue_->drain();
  }
  // Moves the fixture's clock on without publishing anything.
  Q_INVOKABLE void advance(int seconds) { clock_->advance(std::chrono::seconds(seconds)); }
  Q_INVOKABLE void setInterval(int seconds) {
    interval_ = seconds;
    intervalChanged_.emit(seconds);
  }
  [[nodiscard]] Q_INVOKABLE int interval() const { return interval_; }
  Q_INVOKABLE void setConfigured(bool configured) { configured_ = configured; }
  // Answers the latest request with `text`.
  Q_INVOKABLE void answer(const QString& text) {
    corvane::AIMessage message;
    message.role = corvane::AIMessage::Role::assistant;
    message.content = text.toStdString();
    completions_.back()(message);
    queue_->drain();
  }

 Q_SIGNALS:
  void modelsChanged();

 private:
  [[nodiscard]] corvane::AISettings settings() const {
    corvane::AISettings made;
    made.mode = configured_ ? corvane::AISettings::Mode::localOnly : corvane::AISettings::Mode::off;
    made.localEndpoint = "http://127.0.0.1:11434/v1";
    made.localModel = "qwen3:8b";
    return made;
  }

  std::unique_ptr<corvane::testing::MonitorHistoryRig> history_;
  std::shared_ptr<corvane::ManualClock> clock_;
  std::unique_ptr<corvane::MainQueue> queue_;
  std::shared_ptr<Feed> feed_;
  std::unique_ptr<corvane::MonitorDashboardModel> dashboard_;
  std::unique_ptr<corvane::MonitorResourcePanesModel> panes_;
  QStringList revealed_;
  std::unique_ptr<corvane::MonitorAIAssist> assist_;
  std::unique_ptr<corvane::MonitorAIAssistObject> statusObject_;
  corvane::testing::TemporaryDirectory folder_;
  corvane::NotificationCenter ipNotifications_;
  std::unique_ptr<corvane::UserDefaults> defaults_;
  std::unique_ptr<corvane::MonitorNetworkPaneModel> network_;
  corvane::Connection ipSpy_;
  int ipPosts_ = 0;
  int clears_ = 0;
  int resets_ = 0;
  std::vector<corvane::AIClient::ChatCompletion> completions_;
  bool configured_ = false;
  int interval_ = 1;
  corvane::Signal<int> intervalChanged_;
  corvane::Signal<corvane::SoftwareService::Property> softwareChanged_;
};
