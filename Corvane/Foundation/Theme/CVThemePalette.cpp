/*
 * Holds the palette's change handling and ties the application-wide palette to an
 * `AppearanceController`. The setters stay silent when the value is unchanged, and the singleton
 * feeds them from the controller, first directly for the starting state and then through its
 * signals.
 */
#include "Foundation/Theme/CVThemePalette.hpp"

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane {

void CVThemePalette::setDark(bool dark) {
  if (dark == dark_) {
    return;
  }
  dark_ = dark;
  Q_EMIT darkChanged();
}

void CVThemePalette::setIncreasedContrast(bool increased) {
  if (increased != increasedContrast_) {
    increasedContrast_ = increased;
    Q_EMIT accessibilityChanged();
  }
}

void CVThemePalette::setReduceMotion(bool reduce) {
  if (reduce != reduceMotion_) {
    reduceMotion_ = reduce;
    Q_EMIT accessibilityChanged();
  }
}

void CVThemePalette::setReduceTransparency(bool reduce) {
  if (reduce != reduceTransparency_) {
    reduceTransparency_ = reduce;
    Q_EMIT accessibilityChanged();
  }
}

// A linear search with an exact, case-sensitive match on the UTF-8 bytes. A QML binding that only
// calls this does not follow `darkChanged`, because QML tracks property reads and not method
// calls; the colour properties do follow it.
QColor CVThemePalette::token(const QString& name) const {
  const QByteArray wanted = name.toUtf8();
  for (const CVTheme::Token& token : CVTheme::tokens) {
    if (token.name == std::string_view(wanted.constData(), wanted.size())) {
      return resolve(token.color);
    }
  }
  return QColor(Qt::transparent);
}

QColor CVThemePalette::toColor(const Rgba& rgba) {
  return QColor::fromRgbF(static_cast<float>(rgba.red), static_cast<float>(rgba.green),
                          static_cast<float>(rgba.blue), static_cast<float>(rgba.alpha));
}

CVThemeSingleton::CVThemeSingleton(AppearanceController& controller, QObject* parent)
    : CVThemePalette(parent), controller_(controller) {
  // The setters ignore equal values, so a controller in light mode with no settings on causes no
  // signal here.
  setDark(controller_.isDark());
  setIncreasedContrast(controller_.increasedContrast());
  connect(&controller_, &AppearanceController::darkChanged, this,
          [this] { setDark(controller_.isDark()); });
  connect(&controller_, &AppearanceController::increasedContrastChanged, this,
          [this] { setIncreasedContrast(controller_.increasedContrast()); });
  setReduceMotion(controller_.reduceMotion());
  connect(&controller_, &AppearanceController::reduceMotionChanged, this,
          [this] { setReduceMotion(controller_.reduceMotion()); });
  connect(&controller_, &AppearanceController::appearanceChanged, this,
          &CVThemeSingleton::appearanceChanged);
}

// The controller's constructor needs the desktop object and the singleton's needs the controller,
// so they are built in that order and parented afterwards. Deleting the singleton then deletes the
// controller, which deletes the desktop object.
CVThemeSingleton* CVThemeSingleton::create(QQmlEngine*, QJSEngine*) {
  auto* desktop = new PortalDesktopAppearance();
  auto* controller =
      new AppearanceController(UserDefaults::standard(), NotificationCenter::shared(), *desktop);
  auto* singleton = new CVThemeSingleton(*controller);
  desktop->setParent(controller);
  controller->setParent(singleton);
  return singleton;
}

}  // namespace corvane
