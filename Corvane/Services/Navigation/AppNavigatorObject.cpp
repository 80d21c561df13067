/*
 * Presents the navigator to QML as properties and calls. Setters convert the QML value and write
 * to the navigator without emitting anything themselves; the navigator's changed() signal comes
 * back to emitIfChanged(), which compares with the last value seen and emits the property's signal
 * only on a difference. Changes made directly on the navigator take the same path, so QML sees
 * both alike. An absent optional crosses as an invalid QVariant, and routes and tabs cross as
 * numbers in declaration order.
 */
#include "Services/Navigation/AppNavigatorObject.hpp"

#include "Services/Navigation/AppPageEntry.hpp"

namespace corvane {
namespace {

QVariant text(const std::optional<std::string>& value) {
  return value ? QVariant(QString::fromStdString(*value)) : QVariant();
}

// Null and undefined from QML both mean "no value"; without the test, toString() would turn them
// into an empty text that counts as present. An empty string passed on purpose stays a value.
std::optional<std::string> optionalText(const QVariant& value) {
  if (value.isNull() || !value.isValid()) {
    return std::nullopt;
  }
  return value.toString().toStdString();
}

template <typename E>
QString raw(E value) {
  // The length is passed along, so the raw text needs no terminating null.
  return QString::fromUtf8(rawValue(value).data(), static_cast<qsizetype>(rawValue(value).size()));
}

// The case at `index` of the declaration order; nothing outside it.
template <typename E>
std::optional<E> fromIndex(int index) {
  const auto& cases = allCases<E>();
  // With seven routes, index 6 gives the last one, while 7 and -1 give nothing.
  if (index < 0 || static_cast<std::size_t>(index) >= cases.size()) {
    return std::nullopt;
  }
  return cases[static_cast<std::size_t>(index)];
}

// The QML enumerations list the engine's cases in the same order.
static_assert(allCases<AppRoute>().size() == 7 && allCases<MonitorTab>().size() == 8);

}  // namespace

AppNavigatorObject::AppNavigatorObject(AppNavigator& navigator, QObject* parent)
    : QObject(parent), navigator_(navigator) {
  // Records the current value of each property before listening. emitIfChanged() stays silent the
  // first time it sees a property, so one left out here would lose its first real change. The loop
  // ends at the last enumerator; a property added after it must become the new bound.
  for (int index = 0; index <= static_cast<int>(AppNavigator::Property::settingsFocusSection);
       ++index) {
    emitIfChanged(static_cast<AppNavigator::Property>(index));
  }
  changes_ = navigator_.changed().connect(
      [this](AppNavigator::Property property) { emitIfChanged(property); });
  becomeQuitConfirmer();
}

// A plain cast by position: reordering either enumeration alone would show the wrong page without
// any error.
AppNavigatorObject::Route AppNavigatorObject::routeOf(AppRoute route) {
  return static_cast<Route>(route);
}

AppNavigatorObject::Tab AppNavigatorObject::tabOf(MonitorTab tab) {
  return static_cast<Tab>(tab);
}

AppNavigatorObject::Route AppNavigatorObject::route() const {
  return routeOf(navigator_.route());
}

void AppNavigatorObject::setRoute(Route route) {
  // QML can pass any integer as an enumeration; one outside the range is ignored and the current
  // route stays.
  if (const auto engine = fromIndex<AppRoute>(static_cast<int>(route))) {
    navigator_.setRoute(*engine);
  }
}

AppNavigatorObject::Tab AppNavigatorObject::monitorTab() const {
  return tabOf(navigator_.monitorTab());
}

void AppNavigatorObject::setMonitorTab(Tab tab) {
  if (const auto engine = fromIndex<MonitorTab>(static_cast<int>(tab))) {
    navigator_.setMonitorTab(*engine);
  }
}

QVariant AppNavigatorObject::monitorFocusPID() const {
  const auto pid = navigator_.monitorFocusPID();
  return pid ? QVariant(static_cast<qlonglong>(*pid)) : QVariant();
}

void AppNavigatorObject::setMonitorFocusPID(const QVariant& pid) {
  bool valid = false;
  const qlonglong number = pid.toLongLong(&valid);
  // A text such as "412" converts and is accepted, "abc" does not and clears the focus. The null
  // test keeps a null value from being taken as process 0.
  navigator_.setMonitorFocusPID(valid && !pid.isNull() ? std::optional<std::int64_t>(number)
                                                       : std::nullopt);
}

QVariant AppNavigatorObject::monitorFocusName() const {
  return text(navigator_.monitorFocusName());
}

void AppNavigatorObject::setMonitorFocusName(const QVariant& name) {
  navigator_.setMonitorFocusName(optionalText(name));
}

QVariant AppNavigatorObject::settingsFocusSection() const {
  return text(navigator_.settingsFocusSection());
}

void AppNavigatorObject::setSettingsFocusSection(const QVariant& section) {
  navigator_.setSettingsFocusSection(optionalText(section));
}

QVariant AppNavigatorObject::cleanupFocusCategory() const {
  const auto category = navigator_.cleanupFocusCategory();
  return category ? QVariant(raw(*category)) : QVariant();
}

// The category travels as its raw name, the form cleanupFocusCategory() returns, not as a number
// like route and tab. No value clears the focus.
void AppNavigatorObject::setCleanupFocusCategory(const QVariant& category) {
  const auto name = optionalText(category);
  navigator_.setCleanupFocusCategory(name ? fromRaw<CleanupCategory>(*name) : std::nullopt);
}

QVariant AppNavigatorObject::softwareFocusPath() const {
  return text(navigator_.softwareFocusPath());
}

QVariant AppNavigatorObject::softwareFocusBundleID() const {
  return text(navigator_.softwareFocusBundleID());
}

QVariant AppNavigatorObject::softwareFocusName() const {
  return text(navigator_.softwareFocusName());
}

QVariant AppNavigatorObject::pendingUninstallPath() const {
  return text(navigator_.pendingUninstallPath());
}

QVariant AppNavigatorObject::pendingUninstallBundleID() const {
  return text(navigator_.pendingUninstallBundleID());
}

QVariant AppNavigatorObject::pendingUninstallName() const {
  return text(navigator_.pendingUninstallName());
}

QList<AppPageEntry> AppNavigatorObject::pages() {
  QList<AppPageEntry> pages;
  // Follows `pageOrder`, not the declaration order, so an entry's position in the list is not its
  // route number; use the route in the entry.
  for (const AppRoute route : pageOrder) {
    pages.append(AppPageEntry{routeOf(route), QString::fromUtf8(titleKey(route))});
  }
  return pages;
}

QList<MonitorTabEntry> AppNavigatorObject::monitorTabs() {
  QList<MonitorTabEntry> tabs;
  for (const MonitorTab tab : allCases<MonitorTab>()) {
    tabs.append(MonitorTabEntry{tabOf(tab), QString::fromUtf8(titleKey(tab))});
  }
  return tabs;
}

void AppNavigatorObject::openMonitor(const QVariant& finding) {
  navigator_.openMonitor(findingFrom(finding));
}

void AppNavigatorObject::openCleanup(const QVariant& finding) {
  navigator_.openCleanup(findingFrom(finding));
}

void AppNavigatorObject::focusSoftware(const QVariant& path, const QVariant& bundleID,
                                       const QVariant& name) {
  navigator_.focusSoftware(optionalText(path), optionalText(bundleID), optionalText(name));
}

QVariant AppNavigatorObject::consumeSoftwareFocus() {
  // The fields are cleared inside this call, so softwareFocusChanged reaches QML before the result
  // is returned, and the request can then be read only from that result.
  const auto focus = navigator_.consumeSoftwareFocus();
  if (!focus) {
    return {};
  }
  return QVariantMap{{QStringLiteral("path"), text(focus->path)},
                     {QStringLiteral("bundleID"), text(focus->bundleID)},
                     {QStringLiteral("name"), text(focus->name)}};
}

// Reads just the fields below from a QML object and leaves the rest of the finding at its
// defaults. An object without an "id" still gives a finding, with an empty id, for which
// openMonitor() picks the dashboard unless a process is given.
std::optional<DiagnosticFinding> AppNavigatorObject::findingFrom(const QVariant& value) {
  if (value.isNull() || !value.isValid()) {
    return std::nullopt;
  }
  const QVariantMap fields = value.toMap();
  DiagnosticFinding finding;
  finding.id = fields.value(QStringLiteral("id")).toString().toStdString();
  const QVariant pid = fields.value(QStringLiteral("processPID"));
  bool validPID = false;
  const qlonglong number = pid.toLongLong(&validPID);
  if (validPID && !pid.isNull()) {
    finding.processPID = number;
  }
  finding.processName = optionalText(fields.value(QStringLiteral("processName")));
  finding.appPath = optionalText(fields.value(QStringLiteral("appPath")));
  finding.appBundleID = optionalText(fields.value(QStringLiteral("appBundleID")));
  return finding;
}

// The navigator announces equal assignments too; this filter keeps them from re-evaluating QML
// bindings. Setting the cpu tab twice emits monitorTabChanged once at most.
void AppNavigatorObject::emitIfChanged(AppNavigator::Property property) {
  using Property = AppNavigator::Property;
  QVariant value;
  void (AppNavigatorObject::*signal)() = nullptr;
  // A property without a case here would keep an invalid value, compare equal each time and never
  // signal.
  switch (property) {
    case Property::route:
      value = QVariant::fromValue(route());
      signal = &AppNavigatorObject::routeChanged;
      break;
    case Property::monitorTab:
      value = QVariant::fromValue(monitorTab());
      signal = &AppNavigatorObject::monitorTabChanged;
      break;
    case Property::assistantPanelOpen:
      value = assistantPanelOpen();
      signal = &AppNavigatorObject::assistantPanelOpenChanged;
      break;
    case Property::monitorFocusPID:
      value = monitorFocusPID();
      signal = &AppNavigatorObject::monitorFocusPIDChanged;
      break;
    case Property::monitorFocusName:
      value = monitorFocusName();
      signal = &AppNavigatorObject::monitorFocusNameChanged;
      break;
    case Property::settingsFocusSection:
      value = settingsFocusSection();
      signal = &AppNavigatorObject::settingsFocusSectionChanged;
      break;
    case Property::cleanupFocusCategory:
      value = cleanupFocusCategory();
      signal = &AppNavigatorObject::cleanupFocusCategoryChanged;
      break;
    // The three software parts are compared separately but share one signal. focusSoftware() with
    // a new path and a new name emits it twice, and at the first the name is still the old one and
    // the route has not changed yet. The pending uninstall parts work the same way.
    case Property::softwareFocusPath:
      value = softwareFocusPath();
      signal = &AppNavigatorObject::softwareFocusChanged;
      break;
    case Property::softwareFocusBundleID:
      value = softwareFocusBundleID();
      signal = &AppNavigatorObject::softwareFocusChanged;
      break;
    case Property::softwareFocusName:
      value = softwareFocusName();
      signal = &AppNavigatorObject::softwareFocusChanged;
      break;
    case Property::pendingUninstallPath:
      value = pendingUninstallPath();
      signal = &AppNavigatorObject::pendingUninstallChanged;
      break;
    case Property::pendingUninstallBundleID:
      value = pendingUninstallBundleID();
      signal = &AppNavigatorObject::pendingUninstallChanged;
      break;
    case Property::pendingUninstallName:
      value = pendingUninstallName();
      signal = &AppNavigatorObject::pendingUninstallChanged;
      break;
    case Property::shouldStartCleanupScan:
      value = shouldStartCleanupScan();
      signal = &AppNavigatorObject::shouldStartCleanupScanChanged;
      break;
  }
  const QString key = QString::number(static_cast<int>(property));
  const auto previous = lastValues_.constFind(key);
  if (previous != lastValues_.constEnd() && *previous == value) {
    return;
  }
  // Worked out before the insert, because `previous` describes the table as it was without the new
  // entry.
  const bool first = previous == lastValues_.constEnd();
  // Stored before the signal goes out, so a handler that writes the same property again is
  // compared with this value, not the one before it.
  lastValues_.insert(key, value);
  if (!first) {
    Q_EMIT(this->*signal)();
  }
}

}  // namespace corvane
