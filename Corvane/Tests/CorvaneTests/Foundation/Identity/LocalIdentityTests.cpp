/*
 * Checks how LocalIdentity picks an account picture and a short name, how AccountImageProvider
 * hands the picture out, and how the system lookup asks the accounts service over D-Bus. The
 * fixture writes pictures of one flat colour into a temporary tree, so the colour of a returned
 * pixel tells which source won. Pictures must be in place before the first accountImage() call,
 * because its result is kept. The D-Bus test exports fake objects on a private bus and runs the
 * lookup on a worker thread, while the main thread waits and lets the service answer.
 */
#include <QColor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QImage>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <TestSupport/TemporaryDirectory.hpp>

#include "Foundation/Identity/AccountImageProvider.hpp"
#include "Foundation/Identity/LocalIdentity.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

using testing::TemporaryDirectory;

// Pictures are told apart by their colour.
class LocalIdentityTests : public ::testing::Test {
 protected:
  // The relative path must contain a slash: without one, rfind gives npos and the second substr
  // throws. The format is passed apart from the name, so a file without an extension, such as
  // "icons/tiny", can still be written as a PNG.
  std::string picture(const std::string& relative, QColor colour, int side = 32,
                      const char* format = "PNG") {
    // Both halves split at the last slash, which stays with the second: "home/.face" becomes the
    // folder "home" and the tail "/.face", so joining them needs no separator.
    const std::string path = root.makeFolder(relative.substr(0, relative.rfind('/'))) +
                             relative.substr(relative.rfind('/'));
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(QString::fromStdString(path), format)) << path;
    return path;
  }

  LocalIdentity::Sources sources(std::string account = "alice",
                                 std::string fullName = "Alice Smith") {
    LocalIdentity::Sources result;
    result.accountName = std::move(account);
    result.fullName = std::move(fullName);
    result.homeDirectory = root / "home";
    result.systemRoot = root / "system";
    // The name is recorded before the search, so serviceQueries also counts names that had no
    // icon. The lambda holds this, so the sources must not be used after the fixture is gone.
    result.accountServiceIcon = [this](const std::string& name) -> std::optional<std::string> {
      serviceQueries.push_back(name);
      const auto found = serviceIcons.find(name);
      return found == serviceIcons.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    return result;
  }

  // A missing picture gives an invalid QColor, which equals none of the colours used here, so a
  // failed search cannot pass as a match.
  static QColor colourOf(const std::optional<QImage>& image) {
    return image ? image->pixelColor(0, 0) : QColor();
  }

  TemporaryDirectory root;
  std::map<std::string, std::string> serviceIcons;
  std::vector<std::string> serviceQueries;
  const std::string homePictures = "home/Library/User Pictures";
  const std::string systemPictures = "system/Library/User Pictures";
};

TEST_F(LocalIdentityTests, TheAccountServicePictureComesFirst) {
  picture(homePictures + "/alice.png", Qt::red);
  serviceIcons["Alice Smith"] = picture("icons/alice-full", Qt::blue);
  LocalIdentity identity(sources());
  EXPECT_EQ(colourOf(identity.accountImage()), QColor(Qt::blue));
  // No icon is stored under "alice", so the service is asked a second time with the full name.
  // Both queries come before the red picture in the home folder is considered.
  EXPECT_EQ(serviceQueries, (std::vector<std::string>{"alice", "Alice Smith"}));
}

TEST_F(LocalIdentityTests, AnUnusableServicePictureFallsThroughToTheFaceFile) {
  // The file exists and can be read, so only its side of 15 pixels rules it out; sides of 32 are
  // accepted in the other tests.
  serviceIcons["alice"] = picture("icons/tiny", Qt::blue, 15);
  picture("home/.face", Qt::green, 96);
  picture(homePictures + "/alice.png", Qt::red);
  LocalIdentity identity(sources());
  EXPECT_EQ(colourOf(identity.accountImage()), QColor(Qt::green));
}

TEST_F(LocalIdentityTests, PictureFoldersAreSearchedBestNameMatchFirst) {
  picture(homePictures + "/Dog.png", Qt::red);
  picture(homePictures + "/Alice Smith.jpg", Qt::blue, 32, "JPEG");
  LocalIdentity identity(sources());
  const QColor found = colourOf(identity.accountImage());
  // Pure blue scores 0 + 0, while the red of Dog.png would score 255 + 255 = 510. No picture at
  // all would score 255, so that fails too.
  EXPECT_LT(std::abs(found.blue() - 255) + found.red(), 20);  // the JPEG, despite its losses
}

TEST_F(LocalIdentityTests, OnlyUsablePicturesWithAllowedExtensionsCount) {
  picture(homePictures + "/alice.gif", Qt::red);               // matches best, wrong type
  picture(homePictures + "/alice-small.png", Qt::yellow, 15);  // too small
  picture(homePictures + "/NOTES.PNG", Qt::green);             // capitals are fine
  LocalIdentity identity(sources());
  // NOTES resembles neither name, yet it wins because both files that match better have been ruled
  // out.
  EXPECT_EQ(colourOf(identity.accountImage()), QColor(Qt::green));
}

TEST_F(LocalIdentityTests, TheSystemFolderIsSearchedAfterTheHomeFolder) {
  // The best possible name is given to a file that does not decode, so the search must go on to
  // the system folder, where a file with an unrelated name is good enough.
  root.writeFile(homePictures + "/alice.png", "not an image");
  picture(systemPictures + "/Generic.tiff", Qt::magenta, 32, "TIFF");
  LocalIdentity identity(sources());
  EXPECT_EQ(colourOf(identity.accountImage()), QColor(Qt::magenta));
}

TEST_F(LocalIdentityTests, AShortFullNameMatchesWhereverItsLettersAppear) {
  picture(homePictures + "/other.png", Qt::red);
  picture(homePictures + "/wolf-jo.png", Qt::blue);
  // The account name "x" occurs in neither file name, so the full name decides: "wolf-jo" contains
  // "jo" whatever the case, and "other" has no j.
  LocalIdentity identity(sources("x", "Jo"));
  EXPECT_EQ(colourOf(identity.accountImage()), QColor(Qt::blue));
}

TEST_F(LocalIdentityTests, NoPictureIsRememberedForTheLifeOfTheObject) {
  LocalIdentity identity(sources());
  EXPECT_FALSE(identity.accountImage().has_value());
  picture(homePictures + "/alice.png", Qt::red);
  EXPECT_FALSE(identity.accountImage().has_value());
  EXPECT_EQ(serviceQueries.size(), 2u);  // resolved once

  AccountImageProvider provider(identity);
  // The size starts out valid and not empty, so the last check fails if the provider leaves it
  // untouched when there is no picture.
  QSize size(1, 1);
  EXPECT_TRUE(provider.requestImage(QStringLiteral("picture"), &size, QSize()).isNull());
  EXPECT_FALSE(size.isValid() && !size.isEmpty());
}

TEST_F(LocalIdentityTests, TheProviderServesThePictureScaledAsAsked) {
  picture("home/.face", Qt::green, 96);
  LocalIdentity identity(sources());
  AccountImageProvider provider(identity);
  QSize size;
  // The source is 96 pixels a side; the size written back is that of the scaled image, 40 by 40,
  // not that of the source.
  const QImage image = provider.requestImage(QStringLiteral("picture"), &size, QSize(40, 40));
  EXPECT_EQ(image.size(), QSize(40, 40));
  EXPECT_EQ(size, QSize(40, 40));
}

TEST(LocalIdentityShortNameTests, TheFirstWordOfTheFullNameElseOfTheAccountName) {
  struct Case {
    std::string account;
    std::string fullName;
    std::string expected;
  };
  // Leading and repeated blanks are skipped, a character of several bytes stays whole, and a full
  // name of blanks alone comes back unchanged instead of giving way to the account name.
  const std::vector<Case> cases = {
      {"alice", "Alice Smith", "Alice"},
      {"alice", "", "alice"},
      {"jdoe", "  John  Doe", "John"},
      {"li", "李 雷", "李"},
      {"x", "   ", "   "},
      {"a b", "", "a"},
  };
  for (const Case& testCase : cases) {
    LocalIdentity::Sources sources;
    sources.accountName = testCase.account;
    sources.fullName = testCase.fullName;
    EXPECT_EQ(LocalIdentity(sources).shortName(), testCase.expected) << testCase.fullName;
  }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Stand-ins for the accounts service on a private system bus.
class FakeAccountsUser : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Accounts.User")
  Q_PROPERTY(QString IconFile READ iconFile)

 public:
  explicit FakeAccountsUser(QString icon) : icon_(std::move(icon)) {}
  [[nodiscard]] QString iconFile() const { return icon_; }

 private:
  QString icon_;
};

// QDBusContext gives the slot access to the call being served, which it needs to answer with an
// error.
class FakeAccounts : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Accounts")

 public Q_SLOTS:
  QDBusObjectPath FindUserByName(const QString& name) {
    if (name == QStringLiteral("alice")) {
      return QDBusObjectPath(QStringLiteral("/org/freedesktop/Accounts/User1000"));
    }
    if (name == QStringLiteral("nopicture")) {
      return QDBusObjectPath(QStringLiteral("/org/freedesktop/Accounts/User1001"));
    }
    // Once an error reply is sent, Qt D-Bus ignores the slot's return value, so the empty path
    // below never reaches the caller.
    sendErrorReply(QStringLiteral("org.freedesktop.Accounts.Error.Failed"),
                   QStringLiteral("unknown user"));
    return {};
  }
};

TEST(AccountsServiceTests, TheIconFileOfTheNamedUserIsAsked) {
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().constData(), 1);
  QDBusConnection service =
      QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("accounts"));
  FakeAccounts accounts;
  FakeAccountsUser alice(QStringLiteral("/var/lib/AccountsService/icons/alice"));
  FakeAccountsUser withoutPicture{QString()};
  ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Accounts"), &accounts,
                                     QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Accounts/User1000"), &alice,
                                     QDBusConnection::ExportAllProperties));
  ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Accounts/User1001"),
                                     &withoutPicture, QDBusConnection::ExportAllProperties));
  // The name is claimed last, so that a caller who can find the service also finds its objects.
  ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Accounts")));

  // The service answers from this thread's event loop while the lookup blocks on another.
  const auto lookup = LocalIdentity::Sources::fromSystem().accountServiceIcon;
  const auto ask = [&](const std::string& name) {
    std::optional<std::string> answer;
    std::atomic<bool> done = false;
    std::thread worker([&] {
      // The answer is written before the flag is set, and it is read only after join, so the two
      // threads never touch it at the same time.
      answer = lookup(name);
      done = true;
    });
    // A timeout is only recorded here, so join is still reached; destroying a thread that is still
    // joinable would end the whole process.
    EXPECT_TRUE(testing::waitUntil([&] { return done.load(); }));
    worker.join();
    return answer;
  };
  EXPECT_EQ(ask("alice"), "/var/lib/AccountsService/icons/alice");
  // This user is found but has no icon, while "bob" gets the error reply; the lookup reports both
  // as no answer.
  EXPECT_EQ(ask("nopicture"), std::nullopt);
  EXPECT_EQ(ask("bob"), std::nullopt);
  QDBusConnection::disconnectFromBus(QStringLiteral("accounts"));
}

}  // namespace
}  // namespace corvane

#include "LocalIdentityTests.moc"
