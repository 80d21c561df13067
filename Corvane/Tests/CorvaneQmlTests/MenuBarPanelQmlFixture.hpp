// The menu bar panel's fixture for QML tests: a panel model over the panel's sample machine and a
// manual clock of its own, with a score of 72 and its reasons, quit rules that allow only Firefox
// (PID 812), and a record of the quit requests a row's menu hands on. `publishBusier` sends the
// sample again with a busier processor and Firefox taking more memory, as a new reading would.
#pragma once

#include <QObject>
#include <QStringList>
#include <chrono>
#include <memory>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>

#include "Tests/CorvaneTests/Views/MenuBar/Panel/MenuBarPanelSample.hpp"
#include "Views/MenuBar/Panel/MenuBarPanelModel.hpp"

class MenuBarPanelQmlFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList quits READ quits NOTIFY quitsChanged)

 public:
  using QObject::QObject;

  [[nodiscard]] QStringList quits() const { return quits_; }

  // A new panel model at the sample's time; it stays until the next `model()` or `release()`.
  Q_INVOKABLE corvane::MenuBarPanelModel* model() {
    clock_ = std::make_shared<corvane::ManualClock>(corvane::testing::liveReadingsSampleTime);
    quits_.clear();
    model_ = std::make_unique<corvane::MenuBarPanelModel>(corvane::MenuBarPanelModel::Source{
        .current = corvane::testing::menuBarPanelSample(),
        .snapshotChanged = &published_,
        .clock = clock_,
        .notifications = &corvane::NotificationCenter::shared(),
        .score =
            [](const corvane::MonitorSnapshot&) {
              return corvane::MenuBarPanelModel::Score{72, {"cpu_high", "trash_warn"}};
            },
        .isSafeToQuit = [](std::int64_t pid) { return pid == 812; },
        .quit =
            [this](const corvane::TovikAction& action) {
              quits_.append(QString::fromStdString(action.title) + QStringLiteral(" (PID ") +
                            QString::number(action.processPID.value_or(0)) + QStringLiteral(")"));
              Q_EMIT quitsChanged();
            },
        .iconOf = [](std::int64_t) { return QString(); }});
    return model_.get();
  }

  Q_INVOKABLE void release() {
    model_.reset();
    quits_.clear();
  }

  Q_INVOKABLE void publishBusier() {
    corvane::MonitorSnapshot snapshot = corvane::testing::menuBarPanelSample();
    snapshot.cpu->totalUsage = 0.9;
    snapshot.topRAM.front().usage *= 1.5;
    published_.emit(snapshot);
  }

 Q_SIGNALS:
  void quitsChanged();

 private:
  corvane::Signal<const corvane::MonitorSnapshot&> published_;
  std::shared_ptr<corvane::ManualClock> clock_;
  std::unique_ptr<corvane::MenuBarPanelModel> model_;
  QStringList quits_;
};
