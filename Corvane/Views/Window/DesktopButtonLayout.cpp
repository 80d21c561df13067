/*
 * Keeps one current button layout and emits `changed()` when it differs from the last. The
 * constructor picks a single source, and only that source's watcher or portal object is created.
 * Either path parses the published value with `WindowButtonLayout` and ends in `set`, the one
 * place that replaces the layout.
 */
#include "Views/Window/DesktopButtonLayout.hpp"

#include <QSettings>
#include <QStandardPaths>
#include <optional>
#include <string>
#include <utility>

namespace corvane {
namespace {

const QString preferencesNamespace = QStringLiteral("org.gnome.desktop.wm.preferences");
const QString buttonLayoutKey = QStringLiteral("button-layout");

QString defaultKwinrc() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/kwinrc");
}

// An absent key gives nothing, a key with an empty value gives an empty string. `fromKde` treats
// them differently: the first takes KDE's default for that side, the second leaves the side
// without buttons.
std::optional<std::string> stored(const QSettings& settings, const QString& key) {
  const QVariant value = settings.value(key);
  if (!value.isValid()) {
    return std::nullopt;
  }
  // QSettings splits a value at its commas; KDE's letters never hold one.
  return value.toStringList().join(QLatin1Char(',')).toStdString();
}

}  // namespace

// An entry must equal the name as a whole, apart from case and surrounding blanks: "foo:kde"
// selects kwinrc, "KDEfoo" the portal.
DesktopButtonLayout::Source DesktopButtonLayout::sourceFor(const QByteArray& currentDesktop) {
  for (const QByteArray& name : currentDesktop.split(':')) {
    if (name.trimmed().compare("KDE", Qt::CaseInsensitive) == 0) {
      return Source::kwinrc;
    }
  }
  return Source::portal;
}

DesktopButtonLayout::DesktopButtonLayout(Source source, QDBusConnection bus, QString kwinrc,
                                         QObject* parent)
    : QObject(parent) {
  if (source == Source::kwinrc) {
    kwinrc_ =
        std::make_unique<ConfigFileWatcher>(kwinrc.isEmpty() ? defaultKwinrc() : std::move(kwinrc));
    // Read at once, so `layout()` is already right when the constructor returns; the `changed()`
    // emitted here reaches nobody, as no one can be connected yet.
    readKwinrc();
    connect(kwinrc_.get(), &ConfigFileWatcher::changed, this, &DesktopButtonLayout::readKwinrc);
    return;
  }
  portal_ = std::make_unique<PortalSettings>(std::move(bus));
  // Connected before the read below, so that no signal it leads to is missed.
  connect(portal_.get(), &PortalSettings::settingChanged, this, &DesktopButtonLayout::applyPortal);
  portal_->read(preferencesNamespace, buttonLayoutKey);
}

std::unique_ptr<DesktopButtonLayout> DesktopButtonLayout::forThisSession() {
  return std::make_unique<DesktopButtonLayout>(sourceFor(qgetenv("XDG_CURRENT_DESKTOP")),
                                               QDBusConnection::sessionBus());
}

void DesktopButtonLayout::readKwinrc() {
  QSettings settings(kwinrc_->file(), QSettings::IniFormat);
  settings.beginGroup(QStringLiteral("org.kde.kdecoration2"));
  // The strings stay in named variables because `fromKde` takes only views of them.
  const std::optional<std::string> left = stored(settings, QStringLiteral("ButtonsOnLeft"));
  const std::optional<std::string> right = stored(settings, QStringLiteral("ButtonsOnRight"));
  set(WindowButtonLayout::fromKde(left, right));
}

void DesktopButtonLayout::applyPortal(const QString& nameSpace, const QString& key,
                                      const QVariant& value) {
  // Other settings can arrive through the same signal and must not touch the layout. For this key,
  // text that does not parse replaces the previous layout with the standard one.
  if (nameSpace == preferencesNamespace && key == buttonLayoutKey) {
    set(WindowButtonLayout::fromGnome(value.toString().toStdString())
            .value_or(WindowButtonLayout::standard()));
  }
}

void DesktopButtonLayout::set(WindowButtonLayout layout) {
  if (layout != layout_) {
    layout_ = std::move(layout);
    Q_EMIT changed();
  }
}

}  // namespace corvane
