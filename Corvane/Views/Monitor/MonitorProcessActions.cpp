/*
 * Builds a process row's context menu as plain variant maps and carries out the chosen item. The
 * item names that menu() writes are the strings trigger() compares, so the two must stay in step.
 * Both turn the row's pid from a QVariant into an optional, then consult MonitorProcessMenu with
 * the stored context. Quitting and the software page go through the navigator, revealing through
 * the reveal_ callback.
 */
#include "Views/Monitor/MonitorProcessActions.hpp"

#include <QVariantMap>

#include "Foundation/Localization/L10n.hpp"
#include "Services/DesktopIntegration/FileManagerReveal.hpp"
#include "Services/Navigation/AppNavigator.hpp"

namespace corvane {
namespace {

// Undefined arrives as an invalid QVariant and null as a null one; both mean no pid, as does a
// value that does not convert, such as "abc".
std::optional<std::int64_t> pidOf(const QVariant& value) {
  if (!value.isValid() || value.isNull()) {
    return std::nullopt;
  }
  bool ok = false;
  const qlonglong pid = value.toLongLong(&ok);
  return ok ? std::optional<std::int64_t>(pid) : std::nullopt;
}

QString itemName(MonitorProcessMenu::Item item) {
  switch (item) {
    case MonitorProcessMenu::Item::copyName:
      return QStringLiteral("copyName");
    case MonitorProcessMenu::Item::reveal:
      return QStringLiteral("reveal");
    case MonitorProcessMenu::Item::software:
      return QStringLiteral("software");
    case MonitorProcessMenu::Item::quit:
      return QStringLiteral("quit");
    case MonitorProcessMenu::Item::copyPID:
      return QStringLiteral("copyPID");
    case MonitorProcessMenu::Item::divider:
      break;
  }
  return QStringLiteral("divider");
}

}  // namespace

MonitorProcessActions::MonitorProcessActions(MonitorProcessMenu::Context context,
                                             AppNavigator& navigator, Reveal reveal,
                                             QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      navigator_(navigator),
      reveal_(std::move(reveal)) {}

MonitorProcessActions* MonitorProcessActions::create(QQmlEngine*, QJSEngine*) {
  // Built with an empty reveal_ first, because the revealer needs the object as its parent. That
  // parentage also keeps the captured raw pointer valid for as long as the callback's owner lives.
  auto* actions =
      new MonitorProcessActions(MonitorProcessMenu::Context::machine(), AppNavigator::shared(), {});
  auto* revealer = new FileManagerReveal(actions);
  actions->reveal_ = [revealer](const std::string& path) { revealer->reveal(path); };
  return actions;
}

QVariantList MonitorProcessActions::menu(const QVariant& pid) const {
  QVariantList entries;
  for (const MonitorProcessMenu::Item item : MonitorProcessMenu::items(pidOf(pid), context_)) {
    QVariantMap entry{{QStringLiteral("item"), itemName(item)}};
    if (item != MonitorProcessMenu::Item::divider) {
      entry.insert(QStringLiteral("title"),
                   QString::fromStdString(L10n::string(MonitorProcessMenu::titleKey(item))));
      entry.insert(
          QStringLiteral("symbol"),
          QString::fromUtf8(MonitorProcessMenu::symbol(item).data(),
                            static_cast<qsizetype>(MonitorProcessMenu::symbol(item).size())));
    }
    entries.append(entry);
  }
  return entries;
}

void MonitorProcessActions::trigger(const QString& item, const QVariant& pid, const QString& name) {
  const std::optional<std::int64_t> process = pidOf(pid);
  if (!process) {
    return;
  }
  // Quit comes before the application lookup because it needs just the pid and the name, so it is
  // also passed on for a process without a bundled application.
  if (item == QStringLiteral("quit")) {
    navigator_.handle(MonitorProcessMenu::quitAction(*process, name.toStdString()));
    return;
  }
  const std::optional<RunningApplication> application =
      MonitorProcessMenu::bundledApplication(*process, context_);
  if (!application) {
    return;
  }
  // With an empty reveal_ this falls through to the next test, which does not match, so nothing
  // happens.
  if (item == QStringLiteral("reveal") && reveal_) {
    reveal_(MonitorProcessMenu::revealedPath(*application));
  } else if (item == QStringLiteral("software")) {
    navigator_.focusSoftware(
        application->bundlePath, application->bundleIdentifier,
        application->localizedName.empty() ? name.toStdString() : application->localizedName);
  }
}

QString MonitorProcessActions::copyPIDText(const QString& name, const QVariant& pid) {
  // A missing or unreadable pid is passed on as 0.
  return QString::fromStdString(
      MonitorProcessMenu::copyPIDText(name.toStdString(), pidOf(pid).value_or(0)));
}

}  // namespace corvane
