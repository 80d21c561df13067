// Whether the interface is drawn dark: the stored choice under "app.appearance" ("system",
// "light", "dark"; any other text counts as "system"), with "system" following the desktop's
// colour scheme live. A change of either applies at once. Also whether the desktop asks for
// increased contrast or reduced motion, which the shared views follow live.
#pragma once

#include <QObject>
#include <QString>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Theme/AppAppearance.hpp"
#include "Foundation/Theme/DesktopAppearance.hpp"

namespace corvane {

class AppearanceController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)
  Q_PROPERTY(QString appearance READ appearanceRawValue NOTIFY appearanceChanged)
  Q_PROPERTY(bool increasedContrast READ increasedContrast NOTIFY increasedContrastChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

 public:
  // Lives on the GUI thread; the arguments must outlive it.
  AppearanceController(UserDefaults& defaults, NotificationCenter& notifications,
                       DesktopAppearance& desktop, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AppearanceController)

  [[nodiscard]] AppAppearance appearance() const { return appearance_; }
  [[nodiscard]] QString appearanceRawValue() const;
  [[nodiscard]] bool isDark() const { return dark_; }
  [[nodiscard]] bool increasedContrast() const { return increasedContrast_; }
  [[nodiscard]] bool reduceMotion() const { return reduceMotion_; }

 Q_SIGNALS:
  void darkChanged();
  void appearanceChanged();
  void increasedContrastChanged();
  void reduceMotionChanged();

 private:
  void update();

  UserDefaults& defaults_;
  DesktopAppearance& desktop_;
  AppAppearance appearance_ = AppAppearance::system;
  bool dark_ = false;
  bool increasedContrast_ = false;
  bool reduceMotion_ = false;
  Connection defaultsObserver_;
};

}  // namespace corvane
