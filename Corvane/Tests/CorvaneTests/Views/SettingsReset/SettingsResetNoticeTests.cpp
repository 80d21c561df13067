// The window's notice of settings reset because their file could not be read: shown once, with
// where the old file went, over the real window in both languages, appearances and at the
// smallest and a large window size (snapshots/settings-reset-*.png); gone after dismissing and at
// the next start.
#include <QCoreApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "App/ApplicationSetup.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Theme/AppAppearance.hpp"
#include "Views/Guide/UsageGuideState.hpp"
#include "Views/SettingsReset/SettingsResetNotice.hpp"

namespace corvane {
namespace {

using testing::TemporaryDirectory;

// Writes an unreadable defaults.json into a temporary folder, opens UserDefaults on it and gives
// that to a SettingsResetNotice, whose flags, path and signals are then checked. The broken file
// has to be there before UserDefaults opens it, because the notice reports what that opening
// found. The cases go from a file moved aside, through one that cannot be moved, to a window where
// the banner takes room from the page and gives it back when dismissed. Requests to show a file
// are only recorded in revealed.
class SettingsResetNoticeTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  NotificationCenter notifications;
  // Takes its path from root, which therefore has to be declared above it. No file exists here
  // until a test writes one.
  std::string file = root / "Corvane/defaults.json";
  std::vector<std::string> revealed;

  // The returned function writes into this fixture, so a notice holding it must not outlive the
  // test.
  SettingsResetNotice::Reveal recordReveal() {
    return [this](const std::string& path) { revealed.push_back(path); };
  }
};

TEST_F(SettingsResetNoticeTests, AResetIsToldOnceAndNotAtTheNextStart) {
  // Occupies the first name for a kept copy, so the file broken next has to go to .corrupt-2 and
  // the earlier copy is not overwritten.
  root.writeFile("Corvane/defaults.json.corrupt", "an earlier reset");
  // JSON cut off after the colon, which no parser can accept.
  root.writeFile("Corvane/defaults.json", "{\"app.language\": ");
  {
    UserDefaults defaults(file, notifications);
    SettingsResetNotice notice(defaults, recordReveal());
    EXPECT_TRUE(notice.shown());
    EXPECT_TRUE(notice.movedAside());
    EXPECT_EQ(notice.keptPath().toStdString(), file + ".corrupt-2");
    notice.showFile();
    EXPECT_EQ(revealed, std::vector<std::string>{file + ".corrupt-2"});

    QSignalSpy changes(&notice, &SettingsResetNotice::changed);
    notice.dismiss();
    // The second dismissal finds nothing shown and sends no signal, so the count below stays at
    // one.
    notice.dismiss();
    EXPECT_FALSE(notice.shown());
    EXPECT_EQ(changes.count(), 1);
    // The user goes on choosing; the new file is read at the next start.
    ASSERT_TRUE(defaults.set("app.language", "en").hasValue());
  }
  // The first UserDefaults ended with its block, so this one reads the file afresh as a restart
  // would. The kept copies still lie beside it and do not bring the notice back.
  const UserDefaults nextStart(file, notifications);
  EXPECT_FALSE(SettingsResetNotice(nextStart, recordReveal()).shown());
  // Nothing written yet at all is no reset either.
  std::filesystem::remove(file);
  const UserDefaults empty(file, notifications);
  EXPECT_FALSE(SettingsResetNotice(empty, recordReveal()).shown());
}

// A file that cannot be moved stays where it is; the notice says so and shows that file.
TEST_F(SettingsResetNoticeTests, AFileLeftInPlaceIsTheOneShown) {
  // Permission bits do not hold back a privileged user, so the test needs a folder and a child
  // process without those rights.
  const TemporaryDirectory shared = TemporaryDirectory::forUnprivilegedUser();
  // The function returns an empty text when all its checks hold and otherwise a short text naming
  // the step that failed.
  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    const std::string folder = shared / "locked";
    const std::string locked = folder + "/defaults.json";
    // The file is written before the folder is locked. Mode 0555 still allows it to be opened, but
    // renaming it needs write permission on the folder, so it can be read and not moved.
    if (!FileSystem::createDirectories(folder) || !FileSystem::writeAtomically(locked, "nope") ||
        ::chmod(folder.c_str(), 0555) != 0) {
      return "fixture";
    }
    NotificationCenter center;
    const UserDefaults defaults(locked, center);
    SettingsResetNotice notice(defaults, recordReveal());
    notice.showFile();
    if (!notice.shown() || notice.movedAside() || !notice.keptPath().isEmpty()) {
      return "not told as left in place";
    }
    // With no kept copy, showFile() falls back to the original path.
    return revealed == std::vector<std::string>{locked} ? "" : "another file was shown";
  }));
}

TEST_F(SettingsResetNoticeTests, TheWindowShowsTheNoticeInBothLanguagesAndAppearances) {
  // The window takes its language and appearance from these shared defaults; the broken settings
  // belong to a separate object below.
  UserDefaults& standard = UserDefaults::standard();
  // A fresh test home would show the first-run guide over the window.
  UsageGuideState::shared().closeAsSeen();
  root.writeFile("Corvane/defaults.json", "\x01\x02 not settings");
  const UserDefaults defaults(file, notifications);
  SettingsResetNotice notice(defaults, recordReveal());

  QQmlEngine engine;
  ApplicationSetup::configureEngine(engine);
  QQmlComponent component(&engine);
  // The notice is a required property, so it must be given at creation, through the initial
  // properties below, or the component yields no object.
  component.setData(
      "import QtQuick\nimport Corvane\nContentView { required property var notice; "
      "settingsResetNotice: notice }",
      QUrl());
  // Declared before the content, so the content is destroyed first, then the window; the engine
  // and the notice outlast both.
  QQuickWindow window;
  std::unique_ptr<QObject> object(
      component.createWithInitialProperties({{"notice", QVariant::fromValue(&notice)}}));
  ASSERT_NE(object, nullptr) << component.errorString().toStdString();
  auto* content = qobject_cast<QQuickItem*>(object.get());
  // Sets only the visual parent. The content is still owned by the unique_ptr.
  content->setParentItem(window.contentItem());
  auto* banner = content->findChild<QQuickItem*>(QStringLiteral("settingsResetBanner"));
  ASSERT_NE(banner, nullptr);
  const auto* message = content->findChild<QQuickItem*>(QStringLiteral("settingsResetMessage"));
  ASSERT_NE(message, nullptr);
  const auto* pageArea = content->findChild<QQuickItem*>(QStringLiteral("pageArea"));
  const auto* bar = content->findChild<QQuickItem*>(QStringLiteral("navigationBar"));
  ASSERT_NE(pageArea, nullptr);
  ASSERT_NE(bar, nullptr);
  window.show();

  const std::filesystem::path folder = CORVANE_SNAPSHOT_DIR;
  std::filesystem::create_directories(folder);
  const struct {
    const char* name;
    QSize size;
  } sizes[] = {{"min", {640, 500}}, {"large", {1280, 800}}};
  for (const char* language : {"en", "zh-Hans"}) {
    ASSERT_TRUE(standard.set("app.language", language).hasValue());
    for (const auto& size : sizes) {
      window.resize(size.size);
      // The content has no binding to the window's size, so it is resized by hand along with it.
      content->setSize(size.size);
      for (const bool dark : {false, true}) {
        ASSERT_TRUE(standard.set(storedAppearanceKey, dark ? "dark" : "light").hasValue());
        // The new language, appearance and size reach the items through the event loop. Five turns
        // of up to 20 ms each give bindings and layout time to settle before measuring.
        for (int turn = 0; turn < 5; ++turn) {
          QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(banner->isVisible());
        // The whole notice lies inside the window, below the bar.
        const QRectF frame = banner->mapRectToScene(banner->boundingRect());
        EXPECT_GE(frame.left(), 0) << language << " " << size.name;
        EXPECT_LE(frame.right(), size.size.width()) << language << " " << size.name;
        EXPECT_GT(frame.top(), 40) << language << " " << size.name;
        // The page makes room for it rather than lying under it.
        EXPECT_GE(pageArea->mapToScene(QPointF(0, 0)).y(), frame.bottom());
        const QString text = message->property("text").toString();
        // No earlier copy exists in this test, so the kept file has the plain .corrupt name
        // without a number.
        EXPECT_TRUE(text.contains(QString::fromStdString(file + ".corrupt"))) << language;
        // A Chinese character that the English message cannot contain. Comparing both sides checks
        // that it is present in one language and absent in the other.
        EXPECT_EQ(text.contains(QChar(0x8bbe)), std::string(language) == "zh-Hans")
            << text.toStdString();
        const QImage image = window.grabWindow();
        ASSERT_FALSE(image.isNull());
        // Two languages, two sizes and two appearances give eight images, for example
        // settings-reset-en-min-light.png.
        const std::string name = std::string("settings-reset-") + language + "-" + size.name +
                                 (dark ? "-dark.png" : "-light.png");
        EXPECT_TRUE(image.save(QString::fromStdString((folder / name).string()))) << name;
      }
    }
  }

  auto* dismiss = content->findChild<QQuickItem*>(QStringLiteral("settingsReset.dismiss"));
  ASSERT_NE(dismiss, nullptr);
  // Emits the button's signal by name, which runs its handler without needing a pointer event at
  // the right place.
  QMetaObject::invokeMethod(dismiss, "clicked");
  EXPECT_FALSE(notice.shown());
  EXPECT_FALSE(banner->isVisible());
  // The page moves back up until it touches the bar, leaving no gap where the notice was.
  EXPECT_EQ(pageArea->y(), bar->y() + bar->height());
  // The loop ended on zh-Hans, and these defaults are shared by the whole process.
  ASSERT_TRUE(standard.set("app.language", "en").hasValue());
}

}  // namespace
}  // namespace corvane
