// The live readings strip's fixture for QML tests: a model over a snapshot signal and a manual
// clock of the fixture's own, the sample snapshot of the C++ tests to publish, and the clock to
// move on so readings go stale.
#pragma once

#include <QObject>
#include <chrono>
#include <memory>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>

#include "Tests/CorvaneTests/Views/LiveReadings/LiveReadingsSample.hpp"
#include "Views/LiveReadings/WorkbenchLiveReadingsModel.hpp"

class LiveReadingsQmlFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(corvane::WorkbenchLiveReadingsModel* model READ model NOTIFY modelChanged)

 public:
  using QObject::QObject;

  [[nodiscard]] corvane::WorkbenchLiveReadingsModel* model() const { return model_.get(); }

  // A new model with nothing read yet, rebuilt every `intervalMilliseconds`, at the sample's time.
  Q_INVOKABLE void reset(int intervalMilliseconds) {
    model_.reset();
    clock_ = std::make_shared<corvane::ManualClock>(corvane::testing::liveReadingsSampleTime);
    model_ = std::make_unique<corvane::WorkbenchLiveReadingsModel>(
        corvane::WorkbenchLiveReadingsModel::Source{
            .current = corvane::MonitorSnapshot::empty(clock_->now()),
            .snapshotChanged = &published_,
            .clock = clock_,
            .notifications = &corvane::NotificationCenter::shared(),
            .refreshInterval = std::chrono::milliseconds(intervalMilliseconds)});
    Q_EMIT modelChanged();
  }

  Q_INVOKABLE void publishSample() { published_.emit(corvane::testing::liveReadingsSample()); }
  Q_INVOKABLE void advanceClock(int seconds) { clock_->advance(std::chrono::seconds(seconds)); }

 Q_SIGNALS:
  void modelChanged();

 private:
  corvane::Signal<const corvane::MonitorSnapshot&> published_;
  std::shared_ptr<corvane::ManualClock> clock_;
  std::unique_ptr<corvane::WorkbenchLiveReadingsModel> model_;
};
