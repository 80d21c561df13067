// The monitor page's fixture for QML tests: a dashboard model, a page model and a status line over
// a snapshot signal, a manual clock and a fake model of the fixture's own. The sample snapshot of
// the C++ tests is published on request; the interval, the assistant configuration and the
// model's answer are set by the test. The navigator is the application's. The history tab's model
// runs on a real recorder over the history tests' sample archive.
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <memory>
#include <vector>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>

#include "../CorvaneTests/MonitorHistoryRig.hpp"
#include "../CorvaneTests/MonitorSample.hpp"
#include "App/AppNavigator.hpp"
#include "Views/Monitor/MonitorAIAssistObject.hpp"
#include "Views/Monitor/MonitorDashboardModel.hpp"
#include "Views/Monitor/MonitorPageModel.hpp"

class MonitorQmlFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(
      corvane::MonitorDashboardModel* dashboardModel READ dashboardModel NOTIFY modelsChanged)
  Q_PROPERTY(corvane::MonitorAIAssistObject* statusLine READ statusLine NOTIFY modelsChanged)
  Q_PROPERTY(int requests READ requests NOTIFY modelsChanged)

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

  // Fresh models on an empty snapshot at the sample's time; the assistant not configured.
  Q_INVOKABLE void reset() {
    statusObject_.reset();
    assist_.reset();
    dashboard_.reset();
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
    assist_ = std::make_unique<corvane::MonitorAIAssist>(corvane::MonitorAIAssist::Environment{
        .mainQueue = queue_.get(),
        .clock = clock_,
        .loadSettings = [this] { return settings(); },
        .chat =
            [this](corvane::AIClient::ChatRequest, corvane::AIClient::ChatCompletion completion,
                   corvane::CancellationToken) {
              completions_.push_back(std::move(completion));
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
  std::unique_ptr<corvane::MonitorAIAssist> assist_;
  std::unique_ptr<corvane::MonitorAIAssistObject> statusObject_;
  std::vector<corvane::AIClient::ChatCompletion> completions_;
  bool configured_ = false;
  int interval_ = 1;
  corvane::Signal<int> intervalChanged_;
  corvane::Signal<corvane::SoftwareService::Property> softwareChanged_;
};
