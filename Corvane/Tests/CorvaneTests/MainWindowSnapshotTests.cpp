// Opens the main scene as the application does and saves it as PNG files in the build folder
// (snapshots/main-window-<language>-<appearance>.png) for people to look at, once the health page
// it opens on has finished its first scan, checking the parts the chrome and the root view fix:
// the window's size, the content colour, the window buttons and the tab pill in the middle of the
// bar; and that the health page shows its findings, score ring, bars and live hints.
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
#include "App/Guide/UsageGuideState.hpp"
#include "Diagnostic/DiagnosticScanService.hpp"
#include "Identity/LocalIdentity.hpp"
#include "ShownTextAudit.hpp"
#include "Theme/AppAppearance.hpp"
#include "Theme/CVTheme.hpp"
#include "Theme/CVThemePalette.hpp"
#include "Window/WindowChrome.hpp"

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

  const auto* close = window->findChild<QQuickItem*>(QStringLiteral("closeButton"));
  const auto* zoom = window->findChild<QQuickItem*>(QStringLiteral("zoomButton"));
  ASSERT_NE(close, nullptr);
  ASSERT_NE(zoom, nullptr);
  const QPointF closeCentre = close->mapToScene(QPointF(close->width() / 2, close->height() / 2));
  const QPointF zoomCentre = zoom->mapToScene(QPointF(zoom->width() / 2, zoom->height() / 2));
  EXPECT_EQ(close->mapToScene(QPointF(0, 0)).x(), 18);
  EXPECT_EQ(zoom->mapToScene(QPointF(0, 0)).x(), 58);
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
      EXPECT_TRUE(near(scaled.pixelColor(closeCentre.toPoint()), opaque(CVTheme::danger, dark)))
          << name;
      EXPECT_TRUE(near(scaled.pixelColor(zoomCentre.toPoint()), opaque(CVTheme::success, dark)))
          << name;
      // The pill stands in the middle of the bar, drawn on the inset surface.
      const QPointF pillCentre = pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2));
      EXPECT_NEAR(pillCentre.x(), window->width() / 2.0, 1.0) << name;
      EXPECT_NEAR(pillCentre.y(), WindowChrome::titleBandHeight / 2.0, 1.0) << name;
      const QPointF pillEdge = pill->mapToScene(QPointF(3, pill->height() / 2));
      EXPECT_TRUE(near(scaled.pixelColor(pillEdge.toPoint()), opaque(CVTheme::surfaceInset, dark)))
          << name;
    }
  }

  // The buttons with their symbols, as the pointer over them shows them, enlarged.
  QTest::mouseMove(window, closeCentre.toPoint());
  const QImage hovered = window->grabWindow().scaled(window->size()).copy(0, 0, 80, 48);
  EXPECT_TRUE(hovered.scaled(hovered.size() * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .save(QString::fromStdString((folder / "window-buttons-hovered.png").string())));
  EXPECT_FALSE(near(hovered.pixelColor(closeCentre.toPoint()), opaque(CVTheme::danger, true)));

  // The window menu, opened from its button at the trailing end of the bar.
  ASSERT_TRUE(defaults.set("app.language", "en").hasValue());
  ASSERT_TRUE(defaults.set(storedAppearanceKey, "light").hasValue());
  const auto* menuButton = window->findChild<QQuickItem*>(QStringLiteral("windowMenuButton"));
  const auto* contentView = window->findChild<QQuickItem*>(QStringLiteral("contentView"));
  ASSERT_NE(menuButton, nullptr);
  ASSERT_NE(contentView, nullptr);
  const QPointF buttonCentre =
      menuButton->mapToScene(QPointF(menuButton->width() / 2, menuButton->height() / 2));
  EXPECT_GT(buttonCentre.x(), window->width() - 50);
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
