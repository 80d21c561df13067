// The menu bar item of the running application as a StatusNotifierItem, the tray of KDE and of
// GNOME with the AppIndicator extension: on a private X server with no X tray and a private D-Bus
// daemon whose StatusNotifierWatcher (served by the test) has a host, the item registers with the
// watcher, serves its properties (category, status, title, icon pixmaps, tooltip), opens and closes
// the panel when the host activates it, and leaves the watcher's list when the application quits.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <TestSupport/TemporaryDirectory.hpp>

#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Tests/CorvaneTests/Support/ApplicationProcess.hpp"
#include "Tests/CorvaneTests/Support/PrivateXServer.hpp"
#include "Tests/CorvaneTests/Support/StatusNotifierWatcher.hpp"

namespace corvane {
namespace {

using testing::ApplicationProcess;
using testing::StatusNotifierWatcher;
using testing::waitPatiently;

const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");

struct Pixmap {
  int width = 0;
  int height = 0;
  QByteArray argb;
};

std::vector<Pixmap> pixmaps(const QDBusArgument& argument) {
  std::vector<Pixmap> list;
  argument.beginArray();
  while (!argument.atEnd()) {
    Pixmap pixmap;
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    list.push_back(std::move(pixmap));
  }
  argument.endArray();
  return list;
}

class MenuBarStatusNotifierTests : public ::testing::Test {
 protected:
  void SetUp() override {
    if (server.display().isEmpty()) {
      GTEST_SKIP() << "needs Xvfb";
    }
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    ASSERT_TRUE(watcher.isServing());
    ASSERT_TRUE(observer.isConnected());
    host = QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("host"));
    ASSERT_TRUE(host.isConnected());
  }

  void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("host")); }

  // A property of `interface` at `service` and `path`, read over the bus as a host reads it. The
  // watcher answers on this thread, so the call waits with the event loop running.
  QVariant property(const QString& service, const QString& path, const QString& interface,
                    const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = host.call(get, QDBus::BlockWithGui, 10'000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      ADD_FAILURE() << name.toStdString() << ": " << reply.errorMessage().toStdString();
      return {};
    }
    return reply.arguments().first().value<QDBusVariant>().variant();
  }

  QVariant watcherProperty(const QString& name) {
    return property(QString::fromLatin1(StatusNotifierWatcher::serviceName),
                    QString::fromLatin1(StatusNotifierWatcher::objectPath),
                    QStringLiteral("org.kde.StatusNotifierWatcher"), name);
  }

  // The windows mapped on the root window so far that are `width` wide.
  std::vector<xcb_window_t> mappedOfWidth(int width) {
    observer.collect();
    const testing::XConnection connection = testing::connectToDisplay(server.display());
    std::vector<xcb_window_t> found;
    for (const xcb_window_t window : observer.messages().mapped) {
      const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
          xcb_get_geometry_reply(connection.get(), xcb_get_geometry(connection.get(), window),
                                 nullptr),
          &std::free);
      const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
          xcb_get_window_attributes_reply(
              connection.get(), xcb_get_window_attributes(connection.get(), window), nullptr),
          &std::free);
      if (geometry && attributes && geometry->width == width &&
          attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
        found.push_back(window);
      }
    }
    return found;
  }

  const testing::PrivateXServer server;
  testing::RootObserver observer{server.display()};
  testing::PrivateBus bus;
  StatusNotifierWatcher watcher{bus.address()};
  QDBusConnection host{QString()};
  const testing::TemporaryDirectory root;
};

TEST_F(MenuBarStatusNotifierTests, TheItemRegistersServesItsPropertiesAndOpensThePanel) {
  // The desktop's host announces itself first, as a panel does when it starts.
  const QString hostService = QStringLiteral("org.kde.StatusNotifierHost-%1").arg(::getpid());
  ASSERT_TRUE(host.registerService(hostService));
  QSignalSpy hostRegistered(&watcher, &StatusNotifierWatcher::StatusNotifierHostRegistered);
  QDBusMessage registerHost =
      QDBusMessage::createMethodCall(QString::fromLatin1(StatusNotifierWatcher::serviceName),
                                     QString::fromLatin1(StatusNotifierWatcher::objectPath),
                                     QStringLiteral("org.kde.StatusNotifierWatcher"),
                                     QStringLiteral("RegisterStatusNotifierHost"));
  registerHost << hostService;
  ASSERT_EQ(host.call(registerHost, QDBus::BlockWithGui, 10'000).type(),
            QDBusMessage::ReplyMessage);
  EXPECT_EQ(hostRegistered.count(), 1);
  EXPECT_EQ(watcherProperty(QStringLiteral("IsStatusNotifierHostRegistered")).toBool(), true);
  EXPECT_TRUE(
      watcherProperty(QStringLiteral("RegisteredStatusNotifierItems")).toStringList().isEmpty());

  QSignalSpy registered(&watcher, &StatusNotifierWatcher::StatusNotifierItemRegistered);
  QSignalSpy unregistered(&watcher, &StatusNotifierWatcher::StatusNotifierItemUnregistered);
  ApplicationProcess application(
      root, false, QStringLiteral(CORVANE_EXECUTABLE),
      {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
       {QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")},
       {QStringLiteral("DISPLAY"), QString::fromLatin1(server.display())},
       {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(bus.address())},
       {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME")}});
  ASSERT_TRUE(application.waitUntilReady());
  ASSERT_TRUE(waitPatiently([&] { return registered.count() > 0; }))
      << "the item registers with the watcher";
  const QString item = registered.first().first().toString();
  EXPECT_EQ(watcherProperty(QStringLiteral("RegisteredStatusNotifierItems")).toStringList(),
            QStringList{item});
  const qsizetype slash = item.indexOf(QLatin1Char('/'));
  ASSERT_GT(slash, 0) << item.toStdString();
  const QString service = item.left(slash);
  const QString path = item.mid(slash);
  EXPECT_EQ(path, QStringLiteral("/StatusNotifierItem"));

  EXPECT_EQ(property(service, path, itemInterface, QStringLiteral("Category")).toString(),
            QStringLiteral("ApplicationStatus"));
  EXPECT_EQ(property(service, path, itemInterface, QStringLiteral("Status")).toString(),
            QStringLiteral("Active"));
  EXPECT_FALSE(property(service, path, itemInterface, QStringLiteral("Id")).toString().isEmpty());
  // The drawing itself, in ARGB32 at each size the host may pick.
  const std::vector<Pixmap> icon = pixmaps(
      property(service, path, itemInterface, QStringLiteral("IconPixmap")).value<QDBusArgument>());
  ASSERT_FALSE(icon.empty());
  for (const Pixmap& pixmap : icon) {
    EXPECT_GT(pixmap.width, 0);
    EXPECT_EQ(pixmap.argb.size(), qsizetype{pixmap.width} * pixmap.height * 4);
  }
  // The tooltip: (icon name, pixmaps, title, description).
  const QDBusArgument tooltip =
      property(service, path, itemInterface, QStringLiteral("ToolTip")).value<QDBusArgument>();
  QString iconName;
  QString title;
  QString description;
  tooltip.beginStructure();
  tooltip >> iconName;
  (void)pixmaps(tooltip);
  tooltip >> title >> description;
  tooltip.endStructure();
  EXPECT_EQ(title, QStringLiteral("Corvane · Mr. Tovik"));

  // The host's click: Activate opens the panel (at the pointer, the item's place being unknown);
  // a second one closes it.
  const auto activate = [&] {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, itemInterface, QStringLiteral("Activate"));
    call << 600 << 10;
    return host.call(call, QDBus::BlockWithGui, 10'000).type() == QDBusMessage::ReplyMessage;
  };
  ASSERT_TRUE(activate());
  ASSERT_TRUE(waitPatiently([&] { return !mappedOfWidth(360).empty(); })) << "the panel opens";
  ASSERT_TRUE(activate());
  EXPECT_TRUE(waitPatiently([&] { return mappedOfWidth(360).empty(); })) << "and closes";

  application.signal(SIGTERM);
  EXPECT_TRUE(application.endsCleanly());
  EXPECT_TRUE(waitPatiently([&] { return unregistered.count() > 0; }))
      << "the watcher sees the item go with the application";
  EXPECT_EQ(unregistered.first().first().toString(), item);
  EXPECT_TRUE(
      watcherProperty(QStringLiteral("RegisteredStatusNotifierItems")).toStringList().isEmpty());
}

}  // namespace
}  // namespace corvane
