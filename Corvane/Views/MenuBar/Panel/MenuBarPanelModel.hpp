// The menu bar panel as QML sees it: the header, the six cards, the battery row and the top
// processes of the latest monitor snapshot as of now. It follows the monitor's snapshots, rebuilds
// every 5 seconds so readings age, and retitles on a language change; `openedAt` and
// `processMetric` live as long as the model (one opening of the panel). Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>

#include "Services/AI/TovikAction.hpp"
#include "Views/MenuBar/Panel/MenuBarPanelValues.hpp"
#include "Views/MenuBar/Panel/PanelRows.hpp"

namespace corvane {

class MenuBarPanelModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(corvane::PanelHeaderValue header READ header NOTIFY contentChanged)
  Q_PROPERTY(QList<corvane::PanelCardValue> cards READ cards NOTIFY contentChanged)
  Q_PROPERTY(corvane::PanelBatteryValue battery READ battery NOTIFY contentChanged)
  Q_PROPERTY(QList<corvane::PanelProcessValue> processes READ processes NOTIFY contentChanged)
  Q_PROPERTY(QString processMessage READ processMessage NOTIFY contentChanged)
  Q_PROPERTY(
      QString processMetric READ processMetric WRITE setProcessMetric NOTIFY processMetricChanged)
  Q_PROPERTY(double openedAt READ openedAt CONSTANT)

 public:
  // The live score's total and reason keys for a snapshot.
  struct Score {
    std::optional<std::int64_t> total;
    std::vector<std::string> reasonKeys;
  };
  // What the model follows. `snapshotChanged`, `clock` and `notifications` must outlive it.
  struct Source {
    MonitorSnapshot current;
    Signal<const MonitorSnapshot&>* snapshotChanged = nullptr;
    std::shared_ptr<const Clock> clock;
    NotificationCenter* notifications = nullptr;
    std::function<Score(const MonitorSnapshot&)> score;
    // The quit rules, asked when a row's menu opens.
    std::function<bool(std::int64_t pid)> isSafeToQuit;
    // Takes a row's quit request: the navigator checks again and asks the user.
    std::function<void(const TovikAction&)> quit;
    // The image source of a process's application icon; empty for none.
    std::function<QString(std::int64_t pid)> iconOf;
    std::chrono::milliseconds refreshInterval = std::chrono::seconds(5);
  };

  // On the shared monitor and health scan services, the system clock and shared notifications.
  explicit MenuBarPanelModel(QObject* parent = nullptr);
  MenuBarPanelModel(Source source, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MenuBarPanelModel)

  [[nodiscard]] PanelHeaderValue header() const { return header_; }
  [[nodiscard]] QList<PanelCardValue> cards() const { return cards_; }
  [[nodiscard]] PanelBatteryValue battery() const { return battery_; }
  [[nodiscard]] QList<PanelProcessValue> processes() const { return processes_; }
  [[nodiscard]] QString processMessage() const { return processMessage_; }
  [[nodiscard]] QString processMetric() const;
  void setProcessMetric(const QString& metric);
  // Milliseconds since the epoch.
  [[nodiscard]] double openedAt() const;

  // The monitor tab the process rows' "open monitor" entry goes to.
  Q_INVOKABLE [[nodiscard]] int processMonitorTab() const;
  // Puts "name (PID n)" of the row on the clipboard.
  Q_INVOKABLE void copyProcess(int row) const;
  // Whether the row's menu offers to quit its process, asked as the menu opens.
  Q_INVOKABLE [[nodiscard]] bool canQuitProcess(int row) const;
  Q_INVOKABLE void quitProcess(int row) const;
  Q_INVOKABLE void refresh();

 Q_SIGNALS:
  void contentChanged();
  void processMetricChanged();

 private:
  void receive(const MonitorSnapshot& snapshot);

  MonitorSnapshot snapshot_;
  std::shared_ptr<const Clock> clock_;
  std::function<Score(const MonitorSnapshot&)> score_;
  std::function<bool(std::int64_t pid)> isSafeToQuit_;
  std::function<void(const TovikAction&)> quit_;
  std::function<QString(std::int64_t pid)> iconOf_;
  Clock::WallTime openedAt_;
  PanelRows::ProcessMetric metric_ = PanelRows::ProcessMetric::memory;
  std::vector<TopProcess> shownProcesses_;
  PanelHeaderValue header_;
  QList<PanelCardValue> cards_;
  PanelBatteryValue battery_;
  QList<PanelProcessValue> processes_;
  QString processMessage_;
  QTimer timer_;
  Connection snapshots_;
  Connection localeObserver_;
  Connection defaultsObserver_;
};

}  // namespace corvane
