// The window button layout as the desktop publishes it: GNOME's "button-layout" through a
// settings portal served on a private bus that the test starts (one that answers ReadOne, and an
// older one that only answers Read), followed live; KDE's letters from a kwinrc in a temporary
// folder, followed as the file is replaced.
#include <QDBusConnection>
#include <QDBusVariant>
#include <QSignalSpy>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Views/Window/DesktopButtonLayout.hpp"

namespace corvane {
namespace {

const QString preferences = QStringLiteral("org.gnome.desktop.wm.preferences");
const QString buttonLayout = QStringLiteral("button-layout");

// A portal of version 2: ReadOne answers the value itself.
class FakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  QString layout;
  int reads = 0;

  void change(const QString& nameSpace, const QString& key, const QString& value) {
    Q_EMIT SettingChanged(nameSpace, key, QDBusVariant(value));
  }

 public Q_SLOTS:
  QDBusVariant ReadOne(const QString& nameSpace, const QString& key) {
    ++reads;
    return QDBusVariant(nameSpace == preferences && key == buttonLayout ? layout : QString());
  }

 Q_SIGNALS:
  void SettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);
};

// A portal from before ReadOne: Read answers the value wrapped in one more variant.
class OlderFakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  QString layout;

 public Q_SLOTS:
  QDBusVariant Read(const QString& nameSpace, const QString& key) {
    const QString value = nameSpace == preferences && key == buttonLayout ? layout : QString();
    return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
  }
};

class DesktopButtonLayoutPortalTests : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start"; }

  void TearDown() override {
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    QDBusConnection::disconnectFromBus(QStringLiteral("application"));
  }

  // The portal is a peer of its own on the bus, as the real one is.
  void serve(QObject& portal) {
    QDBusConnection connection =
        QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("portal"));
    ASSERT_TRUE(connection.isConnected());
    ASSERT_TRUE(connection.registerObject(
        QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
  }

  [[nodiscard]] QDBusConnection application() const {
    return QDBusConnection::connectToBus(QString::fromUtf8(bus.address()),
                                         QStringLiteral("application"));
  }

  testing::PrivateBus bus;
};

TEST_F(DesktopButtonLayoutPortalTests, GnomesLayoutIsReadAndFollowedLive) {
  FakePortal portal;
  portal.layout = QStringLiteral("close,minimize:maximize");
  serve(portal);
  DesktopButtonLayout desktop(DesktopButtonLayout::Source::portal, application());
  EXPECT_EQ(desktop.layout(), WindowButtonLayout::standard()) << "until the portal answers";
  ASSERT_TRUE(testing::waitUntil([&] {
    return desktop.layout() == WindowButtonLayout{{WindowControl::close, WindowControl::minimize},
                                                  {WindowControl::maximize}};
  }));
  EXPECT_EQ(portal.reads, 1);

  QSignalSpy changed(&desktop, &DesktopButtonLayout::changed);
  portal.change(preferences, buttonLayout, QStringLiteral("appmenu:close"));
  ASSERT_TRUE(testing::waitUntil([&] {
    return desktop.layout() == WindowButtonLayout{{}, {WindowControl::close}};
  }));
  // Another key, another namespace: not ours.
  portal.change(preferences, QStringLiteral("focus-mode"), QStringLiteral("click"));
  portal.change(QStringLiteral("org.freedesktop.appearance"), buttonLayout,
                QStringLiteral("close:"));
  // A layout that is no layout gives the standard one.
  portal.change(preferences, buttonLayout, QStringLiteral("nonsense"));
  ASSERT_TRUE(
      testing::waitUntil([&] { return desktop.layout() == WindowButtonLayout::standard(); }));
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(DesktopButtonLayoutPortalTests, AnOlderPortalIsAskedWithRead) {
  OlderFakePortal portal;
  portal.layout = QStringLiteral("close,maximize,minimize:");
  serve(portal);
  DesktopButtonLayout desktop(DesktopButtonLayout::Source::portal, application());
  EXPECT_TRUE(testing::waitUntil([&] {
    return desktop.layout() ==
           WindowButtonLayout{
               {WindowControl::close, WindowControl::maximize, WindowControl::minimize}, {}};
  }));
}

TEST_F(DesktopButtonLayoutPortalTests, WithoutAPortalTheLayoutStaysStandard) {
  DesktopButtonLayout desktop(DesktopButtonLayout::Source::portal, application());
  QSignalSpy changed(&desktop, &DesktopButtonLayout::changed);
  // The bus answers at once that nobody serves the name.
  EXPECT_FALSE(changed.wait(500));
  EXPECT_EQ(desktop.layout(), WindowButtonLayout::standard());
}

TEST(DesktopButtonLayoutKdeTests, KwinrcIsReadAndFollowedAsItIsReplaced) {
  const testing::TemporaryDirectory config;
  const QString file = QString::fromStdString(config / "kwinrc");
  DesktopButtonLayout desktop(DesktopButtonLayout::Source::kwinrc, QDBusConnection(QString()),
                              file);
  EXPECT_EQ(desktop.layout(), WindowButtonLayout::fromKde(std::nullopt, std::nullopt))
      << "no file: KDE's own defaults";

  struct Case {
    std::string content;
    WindowButtonLayout expected;
  };
  const std::vector<Case> cases = {
      {"[org.kde.kdecoration2]\nButtonsOnLeft=XIA\nButtonsOnRight=\n",
       {{WindowControl::close, WindowControl::minimize, WindowControl::maximize}, {}}},
      {"[Compositing]\nEnabled=true\n\n[org.kde.kdecoration2]\nBorderSize=Normal\n"
       "ButtonsOnRight=IX\nlibrary=org.kde.breeze\n",
       {{}, {WindowControl::minimize, WindowControl::close}}},
      // The keys in another group are not the decoration's.
      {"[Windows]\nButtonsOnLeft=X\n", WindowButtonLayout::fromKde(std::nullopt, std::nullopt)},
  };
  for (const Case& each : cases) {
    config.writeFile("kwinrc.new", each.content);
    ASSERT_EQ(::rename((config / "kwinrc.new").c_str(), file.toLocal8Bit().constData()), 0);
    EXPECT_TRUE(testing::waitUntil([&] { return desktop.layout() == each.expected; }))
        << each.content;
  }
}

TEST(DesktopButtonLayoutSourceTests, KdeReadsItsOwnFileEveryOtherDesktopThePortal) {
  using Source = DesktopButtonLayout::Source;
  const std::vector<std::pair<QByteArray, Source>> cases = {
      {"KDE", Source::kwinrc},          {"kde", Source::kwinrc},
      {"X-Test:KDE", Source::kwinrc},   {"GNOME", Source::portal},
      {"ubuntu:GNOME", Source::portal}, {"X-Cinnamon", Source::portal},
      {"KDEish", Source::portal},       {"", Source::portal},
  };
  for (const auto& [desktop, source] : cases) {
    EXPECT_EQ(DesktopButtonLayout::sourceFor(desktop), source) << desktop.constData();
  }
}

}  // namespace
}  // namespace corvane

#include "DesktopButtonLayoutTests.moc"
