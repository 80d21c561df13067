/*
 * Keeps the effective appearance in step with two sources, the stored choice and the desktop's
 * settings. Both lead to `update`, which reads everything afresh, stores it and signals only what
 * differs. The constructor runs it once before subscribing, so the first values are in place
 * before any notification arrives.
 */
#include "Foundation/Theme/AppearanceController.hpp"

#include "Foundation/Bridge/ObjectThread.hpp"

namespace corvane {

AppearanceController::AppearanceController(UserDefaults& defaults,
                                           NotificationCenter& notifications,
                                           DesktopAppearance& desktop, QObject* parent)
    : QObject(parent), defaults_(defaults), desktop_(desktop) {
  update();
  defaultsObserver_ = observeOnObject(
      notifications, std::string(UserDefaults::didChangeNotification), *this,
      [this](const Notification& notification) {
        const auto key =
            notification.value<std::string>(std::string(UserDefaults::changedKeyUserInfoKey));
        // A notification that names no key may concern any default, so it counts as a possible
        // change of the appearance.
        if (!key || *key == storedAppearanceKey) {
          update();
        }
      });
  connect(&desktop_, &DesktopAppearance::changed, this, &AppearanceController::update);
}

QString AppearanceController::appearanceRawValue() const {
  return QString::fromUtf8(rawValue(appearance_));
}

void AppearanceController::update() {
  const UserDefaults::Lookup<std::string> stored = defaults_.string(storedAppearanceKey);
  const AppAppearance appearance = stored ? appearanceFromStored(*stored) : AppAppearance::system;
  const bool dark = drawsDark(appearance, desktop_.prefersDark());
  const bool contrast = desktop_.prefersHighContrast();
  const bool appearanceDiffers = appearance != appearance_;
  const bool darkDiffers = dark != dark_;
  const bool contrastDiffers = contrast != increasedContrast_;
  const bool reduce = desktop_.prefersReducedMotion();
  const bool motionDiffers = reduce != reduceMotion_;
  // All four fields are stored before the first signal, so a slot that reads another property sees
  // the new state and not a mixture. Choosing dark on a desktop that already prefers dark signals
  // the appearance alone.
  reduceMotion_ = reduce;
  appearance_ = appearance;
  dark_ = dark;
  increasedContrast_ = contrast;
  if (appearanceDiffers) {
    Q_EMIT appearanceChanged();
  }
  if (darkDiffers) {
    Q_EMIT darkChanged();
  }
  if (contrastDiffers) {
    Q_EMIT increasedContrastChanged();
  }
  if (motionDiffers) {
    Q_EMIT reduceMotionChanged();
  }
}

}  // namespace corvane
