// The desktop's colour scheme, contrast and animations through the settings portal, against a
// stand-in portal served on a private session bus that the test starts itself, and KDE's animation
// speed from a kdeglobals file in a temporary folder.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QSignalSpy>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/Theme/DesktopAppearance.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

class FakePortalSettings : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  uint colorScheme = 0;
  uint contrast = 0;
  bool animations = true;

  void change(const QString& key, uint value) {
    Q_EMIT SettingChanged(QStringLiteral("org.freedesktop.appearance"), key,
                          QDBusVariant(QVariant::fromValue(value)));
  }

 public Q_SLOTS:
  // Answers the way older portals do, with the value wrapped in one more variant.
  QDBusVariant Read(const QString& nameSpace, const QString& key) {
    QVariant value = QVariant::fromValue(0U);
    if (nameSpace == QStringLiteral("org.freedesktop.appearance")) {
      value = QVariant::fromValue(key == QStringLiteral("color-scheme") ? colorScheme : contrast);
    } else if (nameSpace == QStringLiteral("org.gnome.desktop.interface") &&
               key == QStringLiteral("enable-animations")) {
      value = QVariant::fromValue(animations);
    }
    return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
  }

  void changeAnimations(bool enabled) {
    Q_EMIT SettingChanged(QStringLiteral("org.gnome.desktop.interface"),
                          QStringLiteral("enable-animations"),
                          QDBusVariant(QVariant::fromValue(enabled)));
  }

 Q_SIGNALS:
  void SettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);
};

class DesktopAppearanceTests : public ::testing::Test {
 protected:
  void SetUp() override {
    const QByteArray& address = bus.address();
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon could not be started";
    // Set before the process first touches the session bus, which happens in the code under test.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
    // The portal is a peer of its own on the bus, as the real one is.
    QDBusConnection session =
        QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("portal"));
    ASSERT_TRUE(session.isConnected());
    ASSERT_TRUE(session.registerObject(
        QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(session.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
  }

  void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("portal")); }

  testing::PrivateBus bus;
  FakePortalSettings portal;
};

// One test for the portal: the process keeps its first session bus connection, and the bus of a
// later test would be a different one.
TEST_F(DesktopAppearanceTests, ThePortalsSettingsAreReadAtStartAndFollowedLive) {
  portal.colorScheme = 1;
  portal.contrast = 1;
  portal.animations = false;
  const testing::TemporaryDirectory config;
  PortalDesktopAppearance desktop(nullptr, QString::fromStdString(config / "kdeglobals"));
  ASSERT_TRUE(testing::waitUntil([&] { return desktop.prefersReducedMotion(); }));
  QSignalSpy changed(&desktop, &DesktopAppearance::changed);
  ASSERT_TRUE(
      testing::waitUntil([&] { return desktop.prefersDark() && desktop.prefersHighContrast(); }));

  portal.change(QStringLiteral("color-scheme"), 2);  // prefer light
  ASSERT_TRUE(testing::waitUntil([&] { return !desktop.prefersDark(); }));
  const auto changes = changed.count();
  portal.change(QStringLiteral("accent-color"), 1);  // not ours
  portal.change(QStringLiteral("color-scheme"), 1);
  ASSERT_TRUE(testing::waitUntil([&] { return desktop.prefersDark(); }));
  EXPECT_EQ(changed.count(), changes + 1);

  // Animations: false in GNOME's interface settings means reduce motion.
  portal.changeAnimations(true);
  ASSERT_TRUE(testing::waitUntil([&] { return !desktop.prefersReducedMotion(); }));
  portal.change(QStringLiteral("enable-animations"), 0);  // another namespace's key
  portal.changeAnimations(false);
  ASSERT_TRUE(testing::waitUntil([&] { return desktop.prefersReducedMotion(); }));
}

TEST(DesktopAppearanceKdeTests, AnAnimationSpeedOfZeroInKdeglobalsReducesMotionLive) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  const testing::TemporaryDirectory config;
  const QString file = QString::fromStdString(config / "kdeglobals");
  PortalDesktopAppearance desktop(nullptr, file);
  EXPECT_FALSE(desktop.prefersReducedMotion()) << "no file: animations stay on";

  // The file appears, is replaced with a slower speed, then a speed of 0.
  struct Case {
    std::string content;
    bool reduced;
  };
  const std::vector<Case> cases = {
      {"[KDE]\nAnimationDurationFactor=0\n", true},
      {"[General]\nColorScheme=Breeze\n[KDE]\nAnimationDurationFactor=0.5\n", false},
      {"[KDE]\nAnimationDurationFactor=0.0\nSingleClick=false\n", true},
      {"[Other]\nAnimationDurationFactor=0\n", false},
  };
  for (const Case& each : cases) {
    config.writeFile("kdeglobals.new", each.content);
    ASSERT_EQ(::rename((config / "kdeglobals.new").c_str(), file.toLocal8Bit().constData()), 0);
    EXPECT_TRUE(testing::waitUntil([&] { return desktop.prefersReducedMotion() == each.reduced; }))
        << each.content;
  }
}

TEST(DesktopAppearanceWithoutPortalTests, NoPortalMeansLightAndNormalContrast) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  PortalDesktopAppearance desktop;
  QCoreApplication::processEvents();
  EXPECT_FALSE(desktop.prefersDark());
  EXPECT_FALSE(desktop.prefersHighContrast());
}

}  // namespace
}  // namespace corvane

#include "DesktopAppearanceTests.moc"
