// Opens the main scene as the application does and saves it as PNG files in the build folder
// (snapshots/main-window-<language>-<appearance>.png) for people to look at, once the health page
// it opens on has finished its first scan, checking the parts the chrome and the root view fix:
// the window's size, the content colour, the window buttons where the standard layout puts them
// (round faces over the content, dark glyphs in light and light ones in dark) and the tab pill in
// the middle of the bar; and that the health page shows its findings, score ring, bars and live
// hints.
#include <QCoreApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "App/ApplicationSetup.hpp"
#include "Foundation/Identity/LocalIdentity.hpp"
#include "Foundation/Theme/AppAppearance.hpp"
#include "Foundation/Theme/CVTheme.hpp"
#include "Foundation/Theme/CVThemePalette.hpp"
#include "Services/Diagnostic/DiagnosticScanService.hpp"
#include "ShownTextAudit.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Views/Guide/UsageGuideState.hpp"
#include "Views/Window/WindowChrome.hpp"
#include "Views/Window/WindowControlsObject.hpp"

namespace corvane {
namespace {

QColor opaque(const AdaptiveColor& token, bool dark) {
  return CVThemePalette::toColor(token.resolved(dark));
}

bool near(QColor actual, QColor expected) {
  return std::abs(actual.red() - expected.red()) <= 2 &&
         std::abs(actual.green() - expected.green()) <= 2 &&
         std::abs(actual.blue() - expected.blue()) <= 2;
}

TEST(MainWindowSnapshotTests, TheWindowOpensWithItsChromeAndTabsInBothLanguagesAndAppearances) {
  UserDefaults& defaults = UserDefaults::standard();
  ASSERT_TRUE(defaults.set("app.language", "en").hasValue());
  ASSERT_TRUE(defaults.set(storedAppearanceKey, "light").hasValue());
  // A fresh test home would show the first-run guide over the window.
  UsageGuideState::shared().closeAsSeen();

  QQmlApplicationEngine engine;
  ApplicationSetup::configureEngine(engine);
  engine.load(QUrl(QString::fromLatin1(ApplicationSetup::mainSceneUrl)));
  ASSERT_EQ(engine.rootObjects().size(), 1);
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->objectName(), QStringLiteral("main"));
  EXPECT_EQ(window->size(), WindowChrome::defaultSize);
  EXPECT_EQ(window->minimumSize(), WindowChrome::minimumSize);

  // The desktop's own layout aside, the standard one.
  auto* controls =
      engine.singletonInstance<WindowControlsObject*>(qmlTypeId("Corvane", 1, 0, "WindowControls"));
  ASSERT_NE(controls, nullptr);
  controls->follow(nullptr);
  controls->setLayout(WindowButtonLayout::standard());
  QCoreApplication::processEvents();

  const auto* close = testing::findItem(window->contentItem(), QStringLiteral("closeButton"));
  const auto* maximize = testing::findItem(window->contentItem(), QStringLiteral("maximizeButton"));
  ASSERT_NE(close, nullptr);
  ASSERT_NE(maximize, nullptr);
  const QPointF closeCentre = close->mapToScene(QPointF(close->width() / 2, close->height() / 2));
  // On the round face, clear of the glyph.
  const QPointF closeFace = close->mapToScene(QPointF(close->width() / 2, 3));
  EXPECT_EQ(close->mapToScene(QPointF(0, 0)).x(), window->width() - 12 - 24);
  EXPECT_EQ(maximize->mapToScene(QPointF(0, 0)).x(), window->width() - 12 - 24 - 30);
  EXPECT_EQ(closeCentre.y(), WindowChrome::titleBandHeight / 2.0);

  // Inactive windows draw their buttons grey; the snapshots show an active window.
  window->requestActivate();
  for (int turn = 0; turn < 100 && !window->isActive(); ++turn) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  ASSERT_TRUE(window->isActive());
  // Away from the buttons, which show their symbols while the pointer is over them.
  QTest::mouseMove(window, QPoint(480, 400));

  // The health page scans by itself when it first shows; the snapshots show what it found.
  window->show();
  const DiagnosticScanService& scan = DiagnosticScanService::shared();
  ASSERT_TRUE(QTest::qWaitFor([&scan] { return !scan.isScanning() && scan.report().wasScanned(); },
                              60'000));
  QCoreApplication::processEvents();
  const auto* findings = window->findChild<QQuickItem*>(QStringLiteral("findingCards"));
  const auto* ring = window->findChild<QQuickItem*>(QStringLiteral("scoreRing"));
  const auto* bar = window->findChild<QQuickItem*>(QStringLiteral("scoreLoad"));
  const auto* hints = window->findChild<QQuickItem*>(QStringLiteral("liveHints"));
  ASSERT_TRUE(findings != nullptr && ring != nullptr && bar != nullptr && hints != nullptr);
  EXPECT_TRUE(findings->isVisible() && ring->isVisible() && bar->isVisible());
  EXPECT_GE(findings->childItems().size(), 2) << "a card and the repeater";
  EXPECT_GE(hints->childItems().size(), 3) << "the title, a hint and the repeater";
  // The page's margin beside the content keeps the content colour.
  const QPoint margin(window->width() - 10, window->height() - 10);

  const auto* pill = window->findChild<QQuickItem*>(QStringLiteral("workbench.navigation"));
  ASSERT_NE(pill, nullptr);
  const std::filesystem::path folder = CORVANE_SNAPSHOT_DIR;
  std::filesystem::create_directories(folder);
  // This machine's own names, which the health page may show in either language: its user, its
  // system and hardware, its volumes and the programs it runs.
  QStringList machineNames = {QString::fromStdString(LocalIdentity::shared().shortName())};
  const MonitorSnapshot live = MonitorService::shared().snapshot();
  for (const std::string& name :
       {live.host.modelName, live.host.macos, live.host.chip, live.host.gpuCoreLabel}) {
    machineNames << QString::fromStdString(name);
  }
  for (const DiskVolume& volume : live.disks) {
    machineNames << QString::fromStdString(volume.name);
  }
  for (const std::vector<TopProcess>* list : {&live.topCPU, &live.topRAM}) {
    for (const TopProcess& process : *list) {
      machineNames << QString::fromStdString(process.name);
    }
  }
  for (const char* language : {"en", "zh-Hans"}) {
    ASSERT_TRUE(defaults.set("app.language", language).hasValue());
    for (const bool dark : {false, true}) {
      const std::string name =
          std::string("main-window-") + language + (dark ? "-dark.png" : "-light.png");
      ASSERT_TRUE(defaults.set(storedAppearanceKey, dark ? "dark" : "light").hasValue());
      QCoreApplication::processEvents();
      const QImage image = window->grabWindow();
      ASSERT_FALSE(image.isNull());
      EXPECT_TRUE(image.save(QString::fromStdString((folder / name).string())));
      EXPECT_EQ(testing::ShownTextAudit::problems(window->contentItem(),
                                                  QString::fromLatin1(language), machineNames)
                    .join('\n')
                    .toStdString(),
                "")
          << name << ": texts not in the interface language";
      const QImage scaled = image.scaled(window->size());
      EXPECT_TRUE(near(scaled.pixelColor(margin), opaque(CVTheme::content, dark))) << name;
      // The face a shade off the content; the cross in the label's colour, far from both.
      const QColor content = opaque(CVTheme::content, dark);
      const QColor face = scaled.pixelColor(closeFace.toPoint());
      const QColor glyph = scaled.pixelColor(closeCentre.toPoint());
      EXPECT_FALSE(near(face, content)) << name;
      EXPECT_LT(std::abs(face.lightness() - content.lightness()), 40) << name;
      EXPECT_GT(std::abs(glyph.lightness() - content.lightness()), 120) << name;
      EXPECT_EQ(glyph.lightness() < content.lightness(), !dark) << name;
      // The pill stands in the middle of the bar, drawn on the inset surface.
      const QPointF pillCentre = pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2));
      EXPECT_NEAR(pillCentre.x(), window->width() / 2.0, 1.0) << name;
      EXPECT_NEAR(pillCentre.y(), WindowChrome::titleBandHeight / 2.0, 1.0) << name;
      const QPointF pillEdge = pill->mapToScene(QPointF(3, pill->height() / 2));
      EXPECT_TRUE(near(scaled.pixelColor(pillEdge.toPoint()), opaque(CVTheme::surfaceInset, dark)))
          << name;
    }
  }

  // The buttons with the pointer over the close button, enlarged, in both appearances.
  QTest::mouseMove(window, closeFace.toPoint());
  const int groupX = window->width() - 12 - 84 - 6;
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(defaults.set(storedAppearanceKey, dark ? "dark" : "light").hasValue());
    QCoreApplication::processEvents();
    const QImage scaled = window->grabWindow().scaled(window->size());
    const QImage hovered = scaled.copy(groupX, 0, 102, 48);
    EXPECT_TRUE(hovered.scaled(hovered.size() * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .save(QString::fromStdString((folder / (dark ? "window-buttons-hovered-dark.png"
                                                                 : "window-buttons-hovered.png"))
                                                     .string())));
    // Under the pointer the face darkens (light) or lightens (dark) beyond its neighbours'.
    const QPointF maximizeFace = maximize->mapToScene(QPointF(maximize->width() / 2, 3));
    const QColor content = opaque(CVTheme::content, dark);
    EXPECT_GT(std::abs(scaled.pixelColor(closeFace.toPoint()).lightness() - content.lightness()),
              std::abs(scaled.pixelColor(maximizeFace.toPoint()).lightness() - content.lightness()))
        << (dark ? "dark" : "light");
  }

  // The window menu, opened from its button at the trailing end of the bar.
  ASSERT_TRUE(defaults.set("app.language", "en").hasValue());
  ASSERT_TRUE(defaults.set(storedAppearanceKey, "light").hasValue());
  const auto* menuButton = window->findChild<QQuickItem*>(QStringLiteral("windowMenuButton"));
  const auto* contentView = window->findChild<QQuickItem*>(QStringLiteral("contentView"));
  ASSERT_NE(menuButton, nullptr);
  ASSERT_NE(contentView, nullptr);
  const QPointF buttonCentre =
      menuButton->mapToScene(QPointF(menuButton->width() / 2, menuButton->height() / 2));
  // Just before the window buttons.
  EXPECT_EQ(buttonCentre.x(), window->width() - controls->trailingReserve() - 14);
  QTest::mouseClick(window, Qt::LeftButton, {}, buttonCentre.toPoint());
  const auto* menu = contentView->property("windowMenu").value<QObject*>();
  ASSERT_NE(menu, nullptr);
  for (int turn = 0; turn < 100 && !menu->property("opened").toBool(); ++turn) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_TRUE(menu->property("opened").toBool());
  EXPECT_TRUE(
      window->grabWindow().save(QString::fromStdString((folder / "window-menu.png").string())));
}

}  // namespace
}  // namespace corvane
