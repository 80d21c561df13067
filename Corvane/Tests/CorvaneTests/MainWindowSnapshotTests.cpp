// Opens the main scene as the application does and saves it as PNG files in the build folder
// (snapshots/main-window-light.png and -dark.png) for people to look at, checking the parts the
// chrome fixes: the window's size, the content colour and the window buttons.
#include <QCoreApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "App/ApplicationSetup.hpp"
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

TEST(MainWindowSnapshotTests, TheWindowOpensWithItsChromeInLightAndDark) {
  UserDefaults& defaults = UserDefaults::standard();
  ASSERT_TRUE(defaults.set("app.language", "en").hasValue());
  ASSERT_TRUE(defaults.set(storedAppearanceKey, "light").hasValue());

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

  const std::filesystem::path folder = CORVANE_SNAPSHOT_DIR;
  std::filesystem::create_directories(folder);
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(defaults.set(storedAppearanceKey, dark ? "dark" : "light").hasValue());
    const QImage image = window->grabWindow();
    ASSERT_FALSE(image.isNull());
    const std::string file =
        (folder / (dark ? "main-window-dark.png" : "main-window-light.png")).string();
    EXPECT_TRUE(image.save(QString::fromStdString(file)));
    const QImage scaled = image.scaled(window->size());
    EXPECT_TRUE(near(scaled.pixelColor(480, 400), opaque(CVTheme::content, dark)))
        << (dark ? "dark" : "light");
    EXPECT_TRUE(near(scaled.pixelColor(closeCentre.toPoint()), opaque(CVTheme::danger, dark)))
        << (dark ? "dark" : "light");
    EXPECT_TRUE(near(scaled.pixelColor(zoomCentre.toPoint()), opaque(CVTheme::success, dark)))
        << (dark ? "dark" : "light");
  }

  // The buttons with their symbols, as the pointer over them shows them, enlarged.
  QTest::mouseMove(window, closeCentre.toPoint());
  const QImage hovered = window->grabWindow().scaled(window->size()).copy(0, 0, 80, 48);
  EXPECT_TRUE(hovered.scaled(hovered.size() * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .save(QString::fromStdString((folder / "window-buttons-hovered.png").string())));
  EXPECT_FALSE(near(hovered.pixelColor(closeCentre.toPoint()), opaque(CVTheme::danger, true)));
}

}  // namespace
}  // namespace corvane
