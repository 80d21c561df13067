// The network pane as QML sees it: the overview ring and metrics, the traffic headline and
// series, the details rows, and the public address history (window chips, current exit, rows),
// computed from the latest monitor snapshot as of now. It follows the snapshots, a language
// change and the user defaults (the history window and the lookup preference); choosing a chip
// stores the window, and `clearHistory` asks the monitor to empty the address history.
// Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane {

class MonitorNetworkPaneModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString mediaLabel READ mediaLabel NOTIFY changed)
  Q_PROPERTY(double ringProgress READ ringProgress NOTIFY changed)
  Q_PROPERTY(QString ringCenter READ ringCenter NOTIFY changed)
  // [{key, title, value, progress, showBar}] for "download", "upload", "signal", "linkSpeed".
  Q_PROPERTY(QVariantList metrics READ metrics NOTIFY changed)
  Q_PROPERTY(QString headline READ headline NOTIFY changed)
  Q_PROPERTY(QString sampleCountText READ sampleCountText NOTIFY changed)
  Q_PROPERTY(QVariantList downSeries READ downSeries NOTIFY changed)
  Q_PROPERTY(QVariantList upSeries READ upSeries NOTIFY changed)
  Q_PROPERTY(QString linkKind READ linkKind NOTIFY changed)
  // [{label, value}], fourteen rows.
  Q_PROPERTY(QVariantList detailRows READ detailRows NOTIFY changed)
  Q_PROPERTY(int windowDays READ windowDays NOTIFY changed)
  // [{days, label, selected}].
  Q_PROPERTY(QVariantList windowChips READ windowChips NOTIFY changed)
  Q_PROPERTY(QString currentAddress READ currentAddress NOTIFY changed)
  Q_PROPERTY(QString currentPlace READ currentPlace NOTIFY changed)
  Q_PROPERTY(QString stabilityText READ stabilityText NOTIFY changed)
  // [{id, time, text, subtitle}] within the window, newest first; subtitle empty when none.
  Q_PROPERTY(QVariantList historyRows READ historyRows NOTIFY changed)
  Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
  // Empty without a confirmed address.
  Q_PROPERTY(QString emptyExitText READ emptyExitText NOTIFY changed)

 public:
  struct Source {
    MonitorSnapshot current;
    Signal<const MonitorSnapshot&>* snapshotChanged = nullptr;
    std::shared_ptr<const Clock> clock;
    NotificationCenter* notifications = nullptr;
    // Holds the window and the lookup preference; must outlive the model.
    UserDefaults* defaults = nullptr;
    // Whether this build has an echo service for the public address lookup.
    bool echoAvailable = false;
    std::function<void()> clearIPHistory;
  };

  // On the shared monitor service, the system clock, the shared notifications and defaults.
  explicit MonitorNetworkPaneModel(QObject* parent = nullptr);
  MonitorNetworkPaneModel(Source source, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MonitorNetworkPaneModel)

  [[nodiscard]] QString mediaLabel() const { return mediaLabel_; }
  [[nodiscard]] double ringProgress() const { return ringProgress_; }
  [[nodiscard]] QString ringCenter() const { return ringCenter_; }
  [[nodiscard]] QVariantList metrics() const { return metrics_; }
  [[nodiscard]] QString headline() const { return headline_; }
  [[nodiscard]] QString sampleCountText() const { return sampleCountText_; }
  [[nodiscard]] QVariantList downSeries() const { return downSeries_; }
  [[nodiscard]] QVariantList upSeries() const { return upSeries_; }
  [[nodiscard]] QString linkKind() const { return linkKind_; }
  [[nodiscard]] QVariantList detailRows() const { return detailRows_; }
  [[nodiscard]] int windowDays() const { return windowDays_; }
  [[nodiscard]] QVariantList windowChips() const { return windowChips_; }
  [[nodiscard]] QString currentAddress() const { return currentAddress_; }
  [[nodiscard]] QString currentPlace() const { return currentPlace_; }
  [[nodiscard]] QString stabilityText() const { return stabilityText_; }
  [[nodiscard]] QVariantList historyRows() const { return historyRows_; }
  [[nodiscard]] QString emptyTitle() const { return emptyTitle_; }
  [[nodiscard]] QString emptyExitText() const { return emptyExitText_; }

  // Stores `days` as the history window, for this pane and the dashboard.
  Q_INVOKABLE void setWindowDays(int days);
  // Empties the address history; the list follows with the next snapshot.
  Q_INVOKABLE void clearHistory();

 Q_SIGNALS:
  void changed();

 private:
  void refresh();
  void refreshTraffic();
  void refreshHistory();

  MonitorSnapshot snapshot_;
  std::shared_ptr<const Clock> clock_;
  UserDefaults& defaults_;
  bool echoAvailable_;
  std::function<void()> clearIPHistory_;
  QString mediaLabel_;
  double ringProgress_ = 0;
  QString ringCenter_;
  QVariantList metrics_;
  QString headline_;
  QString sampleCountText_;
  QVariantList downSeries_;
  QVariantList upSeries_;
  QString linkKind_;
  QVariantList detailRows_;
  int windowDays_ = 3;
  QVariantList windowChips_;
  QString currentAddress_;
  QString currentPlace_;
  QString stabilityText_;
  QVariantList historyRows_;
  QString emptyTitle_;
  QString emptyExitText_;
  Connection snapshots_;
  Connection localeObserver_;
  Connection defaultsObserver_;
};

}  // namespace corvane
