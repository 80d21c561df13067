// The navigator as QML sees it, the `AppNavigator` singleton: each field of the shared
// AppNavigator as a property named after it (the route and the monitor tab as the enumerations
// `Route` and `Tab`, categories as their raw values, an absent value as undefined), with a change
// signal whenever the value changes, and its operations. A finding handed to an operation is an
// object with the finding's fields ("id", "processPID", "processName", "appPath", "appBundleID");
// null means no finding.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/Signal.hpp>

#include "Foundation/Bridge/SharedServiceFace.hpp"
#include "Services/Navigation/AppNavigator.hpp"

// The entries need the enumerations declared here.
Q_MOC_INCLUDE("Services/Navigation/AppPageEntry.hpp")

namespace corvane {

struct AppPageEntry;
struct MonitorTabEntry;

class AppNavigatorObject : public QObject,
                           public SharedServiceFace<AppNavigatorObject, AppNavigator> {
  Q_OBJECT
  QML_NAMED_ELEMENT(AppNavigator)
  QML_SINGLETON
  Q_PROPERTY(Route route READ route WRITE setRoute NOTIFY routeChanged)
  Q_PROPERTY(Tab monitorTab READ monitorTab WRITE setMonitorTab NOTIFY monitorTabChanged)
  Q_PROPERTY(bool assistantPanelOpen READ assistantPanelOpen WRITE setAssistantPanelOpen NOTIFY
                 assistantPanelOpenChanged)
  Q_PROPERTY(QVariant monitorFocusPID READ monitorFocusPID WRITE setMonitorFocusPID NOTIFY
                 monitorFocusPIDChanged)
  Q_PROPERTY(QVariant monitorFocusName READ monitorFocusName WRITE setMonitorFocusName NOTIFY
                 monitorFocusNameChanged)
  // A section title key such as "settings.ai_privacy", or undefined.
  Q_PROPERTY(QVariant settingsFocusSection READ settingsFocusSection WRITE setSettingsFocusSection
                 NOTIFY settingsFocusSectionChanged)
  Q_PROPERTY(QVariant cleanupFocusCategory READ cleanupFocusCategory WRITE setCleanupFocusCategory
                 NOTIFY cleanupFocusCategoryChanged)
  Q_PROPERTY(QVariant softwareFocusPath READ softwareFocusPath NOTIFY softwareFocusChanged)
  Q_PROPERTY(QVariant softwareFocusBundleID READ softwareFocusBundleID NOTIFY softwareFocusChanged)
  Q_PROPERTY(QVariant softwareFocusName READ softwareFocusName NOTIFY softwareFocusChanged)
  Q_PROPERTY(QVariant pendingUninstallPath READ pendingUninstallPath NOTIFY pendingUninstallChanged)
  Q_PROPERTY(QVariant pendingUninstallBundleID READ pendingUninstallBundleID NOTIFY
                 pendingUninstallChanged)
  Q_PROPERTY(QVariant pendingUninstallName READ pendingUninstallName NOTIFY pendingUninstallChanged)
  Q_PROPERTY(
      bool shouldStartCleanupScan READ shouldStartCleanupScan NOTIFY shouldStartCleanupScanChanged)
  // The pages in the order of the navigation bar, each an `appPage`.
  Q_PROPERTY(QList<corvane::AppPageEntry> pages READ pages CONSTANT)
  // The monitor tabs in declaration order, each a `monitorTabEntry`.
  Q_PROPERTY(QList<corvane::MonitorTabEntry> monitorTabs READ monitorTabs CONSTANT)

 public:
  // The routes and the monitor tabs in their declaration order (`AppNavigator.Cleanup`,
  // `AppNavigator.History`).
  enum class Route { Diagnostic, Cleanup, AITools, Software, DiskMap, Monitor, Settings };
  Q_ENUM(Route)
  enum class Tab { Dashboard, CPU, GPU, RAM, Disk, Sensors, Network, History };
  Q_ENUM(Tab)

  // Follows `navigator`, which must outlive the object.
  // Becomes the navigator's quit confirmer until it goes away.
  explicit AppNavigatorObject(AppNavigator& navigator, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AppNavigatorObject)
  ~AppNavigatorObject() override;

  [[nodiscard]] Route route() const;
  // A value outside the enumeration is ignored.
  void setRoute(Route route);
  [[nodiscard]] Tab monitorTab() const;
  void setMonitorTab(Tab tab);

  [[nodiscard]] static Route routeOf(AppRoute route);
  [[nodiscard]] static Tab tabOf(MonitorTab tab);
  [[nodiscard]] bool assistantPanelOpen() const { return navigator_.assistantPanelOpen(); }
  void setAssistantPanelOpen(bool open) { navigator_.setAssistantPanelOpen(open); }
  [[nodiscard]] QVariant monitorFocusPID() const;
  void setMonitorFocusPID(const QVariant& pid);
  [[nodiscard]] QVariant monitorFocusName() const;
  void setMonitorFocusName(const QVariant& name);
  [[nodiscard]] QVariant settingsFocusSection() const;
  void setSettingsFocusSection(const QVariant& section);
  [[nodiscard]] QVariant cleanupFocusCategory() const;
  void setCleanupFocusCategory(const QVariant& category);
  [[nodiscard]] QVariant softwareFocusPath() const;
  [[nodiscard]] QVariant softwareFocusBundleID() const;
  [[nodiscard]] QVariant softwareFocusName() const;
  [[nodiscard]] QVariant pendingUninstallPath() const;
  [[nodiscard]] QVariant pendingUninstallBundleID() const;
  [[nodiscard]] QVariant pendingUninstallName() const;
  [[nodiscard]] bool shouldStartCleanupScan() const { return navigator_.shouldStartCleanupScan(); }
  [[nodiscard]] static QList<AppPageEntry> pages();
  [[nodiscard]] static QList<MonitorTabEntry> monitorTabs();

  Q_INVOKABLE void openMonitor(const QVariant& finding);
  Q_INVOKABLE void openCleanup(const QVariant& finding);
  Q_INVOKABLE void focusSoftware(const QVariant& path, const QVariant& bundleID,
                                 const QVariant& name);
  // {path, bundleID, name}, or null when no request is pending.
  Q_INVOKABLE QVariant consumeSoftwareFocus();
  Q_INVOKABLE void clearPendingUninstall() { navigator_.clearPendingUninstall(); }
  Q_INVOKABLE bool consumeCleanupScanFlag() { return navigator_.consumeCleanupScanFlag(); }

  // Carries out an assistant action given as an object with the action's fields ("id", "kind" as
  // its raw value, "title", "detail", "appName", "bundleID", "appPath", "processPID",
  // "processName", "metric"); an unknown kind does nothing.
  Q_INVOKABLE void handle(const QVariantMap& action);
  // The answer to the last `quitConfirmationRequested`; true for the quit button. A question
  // that is answered no more (another one replaced it) counts as cancelled.
  Q_INVOKABLE void answerQuitConfirmation(bool confirmed);
  [[nodiscard]] static std::optional<TovikAction> actionFrom(const QVariantMap& action);

  // A finding from its QML form; nothing for null or undefined.
  [[nodiscard]] static std::optional<DiagnosticFinding> findingFrom(const QVariant& value);

 Q_SIGNALS:
  void routeChanged();
  void monitorTabChanged();
  void assistantPanelOpenChanged();
  void monitorFocusPIDChanged();
  void monitorFocusNameChanged();
  void settingsFocusSectionChanged();
  void cleanupFocusCategoryChanged();
  void softwareFocusChanged();
  void pendingUninstallChanged();
  void shouldStartCleanupScanChanged();
  // The window shows the question modally and answers with `answerQuitConfirmation`.
  void quitConfirmationRequested(const QString& message, const QString& informativeText,
                                 const QString& quitTitle, const QString& cancelTitle);
  // A text for the assistant's chat.
  void assistantNotice(const QString& text);

 private:
  void emitIfChanged(AppNavigator::Property property);
  void becomeQuitConfirmer();

  AppNavigator& navigator_;
  QVariantMap lastValues_;
  Connection changes_;
  Connection notices_;
  std::function<void(bool)> pendingQuitAnswer_;
};

}  // namespace corvane
