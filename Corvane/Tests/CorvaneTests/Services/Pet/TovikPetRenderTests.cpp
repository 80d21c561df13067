// The pet drawn offscreen at 200 points in every mood, dimmed, and small, on the window's content
// colour in both appearances, without QML warnings; saved as snapshots/pet-*.png for people to
// judge the drawing. Probes check the dark visor, the mood's antenna light and the greyed pet.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "App/ApplicationSetup.hpp"
#include "Foundation/Theme/AppAppearance.hpp"

namespace corvane {
namespace {

// The root exposes the view through the pet alias, which is how the test reaches it from C++.
// Animation is off and the clock returns a constant, so a mood draws the same way on repeated
// runs.
constexpr const char* scene = R"(
import QtQuick
import Corvane
Rectangle {
    property alias pet: pet
    width: 260
    height: 320
    color: CVTheme.content
    TovikPetView {
        id: pet
        x: 18
        y: 12
        width: implicitWidth
        height: implicitHeight
        size: 200
        animates: false
        applicationActive: true
        clock: QtObject { function now() { return 788000000.4 } }
    }
}
)";

// Keeps the event loop turning for at least the given wall time. A plain sleep would block this
// thread, so property changes, timed transitions and repaints waiting on it would not advance
// before the grab.
void settle(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

TEST(TovikPetRenderTests, EveryMoodDrawsInBothAppearancesWithoutWarnings) {
  UserDefaults& defaults = UserDefaults::standard();
  QQmlEngine engine;
  ApplicationSetup::configureEngine(engine);
  QList<QQmlError> warnings;
  // Connected before the scene is loaded, so warnings raised while it is compiled and created are
  // collected too. They are reported only after the snapshots have been written.
  QObject::connect(&engine, &QQmlEngine::warnings, &engine,
                   [&warnings](const QList<QQmlError>& more) { warnings += more; });
  QQmlComponent component(&engine);
  component.setData(scene, QUrl());
  QQuickWindow window;
  window.resize(260, 320);
  // The unique_ptr owns the scene; setParentItem below sets only the visual parent, without which
  // the window would draw nothing. Declared after the window, the scene is destroyed before it.
  std::unique_ptr<QObject> object(component.create());
  ASSERT_NE(object, nullptr) << component.errorString().toStdString();
  auto* root = qobject_cast<QQuickItem*>(object.get());
  root->setParentItem(window.contentItem());
  auto* pet = root->property("pet").value<QQuickItem*>();
  ASSERT_NE(pet, nullptr);
  window.show();

  const std::filesystem::path folder = CORVANE_SNAPSHOT_DIR;
  std::filesystem::create_directories(folder);
  struct Look {
    const char* name;
    const char* mood;
    bool dimmed;
  };
  const Look looks[] = {{"idle", "idle", false},   {"talk", "talk", false},
                        {"alert", "alert", false}, {"happy", "happy", false},
                        {"sleep", "sleep", false}, {"scan", "scan", false},
                        {"dimmed", "idle", true},  {"dimmed-asleep", "sleep", true}};
  // The visor between the eyes, and the antenna's ball, in the window.
  const QPoint visor(130, 97);
  const QPoint antenna(130, 20);
  for (const bool dark : {false, true}) {
    ASSERT_TRUE(defaults.set(storedAppearanceKey, dark ? "dark" : "light").hasValue());
    for (const Look& look : looks) {
      pet->setProperty("mood", QString::fromLatin1(look.mood));
      pet->setProperty("dimmed", look.dimmed);
      // Past the dimming's 0.22 s.
      settle(400);
      // A grab is in device pixels: 520 by 640 on a screen with ratio 2. Scaling back to 260 by
      // 320 lets the probe points work on any screen.
      const QImage image = window.grabWindow().scaled(window.size());
      ASSERT_FALSE(image.isNull());
      const std::string file =
          std::string("pet-") + look.name + (dark ? "-dark.png" : "-light.png");
      EXPECT_TRUE(image.save(QString::fromStdString((folder / file).string()))) << file;
      const QColor glass = image.pixelColor(visor);
      // A faded pet lets some of the background through.
      const bool faded = look.dimmed || std::string(look.mood) == "sleep";
      // Lightness runs from 0 to 255.
      EXPECT_LT(glass.lightness(), faded ? 110 : 60) << file;
      const QColor ball = image.pixelColor(antenna);
      // Dimming is tested before the mood, because the dimmed look is also idle and would
      // otherwise be expected to show a clearly blue light. Nearly equal red and blue mean little
      // colour is left.
      if (look.dimmed) {
        EXPECT_LT(std::abs(ball.red() - ball.blue()), 40) << file;
      } else if (std::string(look.mood) == "alert") {
        EXPECT_GT(ball.red() - ball.blue(), 60) << file;
      } else if (std::string(look.mood) == "idle") {
        EXPECT_GT(ball.blue() - ball.red(), 60) << file;
      }
    }
  }
  // The last look left the pet dimmed and asleep, so both properties are set again. The stored
  // appearance is still dark, and this small picture has no light counterpart.
  pet->setProperty("dimmed", false);
  pet->setProperty("mood", QStringLiteral("happy"));
  pet->setProperty("size", 28.0);
  settle(100);
  EXPECT_TRUE(
      window.grabWindow().save(QString::fromStdString((folder / "pet-happy-28.png").string())));
  for (const QQmlError& warning : warnings) {
    ADD_FAILURE() << warning.toString().toStdString();
  }
  // The defaults are shared by the process, so the key is removed to keep the forced appearance
  // out of later tests.
  ASSERT_TRUE(defaults.remove(storedAppearanceKey).hasValue());
}

}  // namespace
}  // namespace corvane
