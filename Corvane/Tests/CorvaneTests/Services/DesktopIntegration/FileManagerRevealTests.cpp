// Revealing an item: through a file manager on a private session bus that the test starts, else
// by opening the containing folder.
#include <QDBusConnection>
#include <QStringList>
#include <QUrl>
#include <vector>

#include <gtest/gtest.h>

#include "Services/DesktopIntegration/FileManagerReveal.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

// Checks revealing an item over a D-Bus daemon started for the test. One connection offers this
// fake file manager, which records the URIs it is asked to show; a second connection goes to the
// code under test, whose callback records the folders it opens instead. The service has to be
// registered before the reveal, and the tests wait because calls over the bus are answered later.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  QStringList shown;

 public Q_SLOTS:
  void ShowItems(const QStringList& uris, const QString& /*startupId*/) { shown += uris; }
};

TEST(FileManagerRevealTests, TheFileManagerSelectsTheItemWhenItAnswers) {
  // Declared first so that it is destroyed last, after the connections are dropped.
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
  QDBusConnection server =
      QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("fm"));
  FakeFileManager manager;
  // The object is registered before the service name, so a caller that finds the name also finds
  // the object.
  ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                    QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.FileManager1")));
  QDBusConnection client =
      QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("client"));
  std::vector<QUrl> opened;
  {
    // The inner scope ends the object's life before its connection is dropped below.
    FileManagerReveal reveal(client, [&opened](const QUrl& url) { opened.push_back(url); });
    reveal.reveal("/home/ada/Library/Caches/My App");
    EXPECT_TRUE(testing::waitUntil([&] { return !manager.shown.isEmpty(); }));
  }
  // The path arrives as a file URI, with its space encoded as %20.
  EXPECT_EQ(manager.shown, QStringList({"file:///home/ada/Library/Caches/My%20App"}));
  EXPECT_TRUE(opened.empty());
  // Qt keeps connections by name for the whole process, so they are dropped explicitly.
  QDBusConnection::disconnectFromBus(QStringLiteral("client"));
  QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
}

TEST(FileManagerRevealTests, WithoutAFileManagerTheContainingFolderOpens) {
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
  QDBusConnection client =
      QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("lonely"));
  std::vector<QUrl> opened;
  FileManagerReveal reveal(client, [&opened](const QUrl& url) { opened.push_back(url); });
  reveal.reveal("/home/ada/Library/Caches/App");
  // The bus runs but nobody owns the service name, so the folder opens only after the call has
  // failed.
  EXPECT_TRUE(testing::waitUntil([&] { return !opened.empty(); }));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened.front(), QUrl::fromLocalFile("/home/ada/Library/Caches"));
  QDBusConnection::disconnectFromBus(QStringLiteral("lonely"));

  std::vector<QUrl> offline;
  // A name that was never connected gives a disconnected connection. The folder is then expected
  // to be open by the time the call returns, hence no wait.
  FileManagerReveal disconnected(QDBusConnection(QStringLiteral("nothing")),
                                 [&offline](const QUrl& url) { offline.push_back(url); });
  disconnected.reveal("/srv/data/file.bin");
  ASSERT_EQ(offline.size(), 1u);
  EXPECT_EQ(offline.front(), QUrl::fromLocalFile("/srv/data"));
}

}  // namespace
}  // namespace corvane

#include "FileManagerRevealTests.moc"
