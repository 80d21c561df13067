// The desktop's colour scheme through the settings portal, against a stand-in portal served on a
// private session bus that the test starts itself.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QSignalSpy>
#include <cstdlib>

#include <gtest/gtest.h>

#include "AppTestSupport.hpp"
#include "Theme/DesktopAppearance.hpp"

namespace corvane {
namespace {

class FakePortalSettings : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  uint colorScheme = 0;
  uint contrast = 0;

  void change(const QString& key, uint value) {
    Q_EMIT SettingChanged(QStringLiteral("org.freedesktop.appearance"), key,
                          QDBusVariant(QVariant::fromValue(value)));
  }

 public Q_SLOTS:
  // Answers the way older portals do, with the value wrapped in one more variant.
  QDBusVariant Read(const QString& nameSpace, const QString& key) {
    uint value = 0;
    if (nameSpace == QStringLiteral("org.freedesktop.appearance")) {
      value = key == QStringLiteral("color-scheme") ? colorScheme : contrast;
    }
    return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(value))));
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

TEST_F(DesktopAppearanceTests, ThePortalsSchemeIsReadAtStartAndFollowedLive) {
  portal.colorScheme = 1;
  portal.contrast = 1;
  PortalDesktopAppearance desktop;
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
