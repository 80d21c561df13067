// Runs the application's QML tests (tst_*.qml) with the application's QML module, in an
// offscreen window system, with the process's preferences, data and cache folders in a private
// temporary folder.
#include <QGuiApplication>
#include <QObject>
#include <QQmlEngine>
#include <cstdlib>
#include <memory>

#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "App/ApplicationSetup.hpp"
#include "Foundation/Bridge/MainQueuePump.hpp"
#include "QmlTestFixtures.hpp"

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

class Setup : public QObject {
  Q_OBJECT

 public:
  Setup() {
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      ::setenv(variable, (scratch_ / variable).c_str(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }

 public Q_SLOTS:
  void applicationAvailable() {
    corvane::ApplicationSetup::prepareProcess();
    pump_ = std::make_unique<corvane::MainQueuePump>(corvane::MainQueue::shared());
  }

  void qmlEngineAvailable(QQmlEngine* engine) {
    corvane::ApplicationSetup::configureEngine(*engine);
    fixtures_.attach(*engine);
  }

  void cleanupTestCase() {
    fixtures_.release();
    // As the application does at its end: no sampler reads on while the statics go.
    corvane::MonitorService::shutDownShared();
    pump_.reset();
  }

 private:
  corvane::testing::TemporaryDirectory scratch_;
  QmlTestFixtures fixtures_;
  std::unique_ptr<corvane::MainQueuePump> pump_;
};

QUICK_TEST_MAIN_WITH_SETUP(CorvaneQml, Setup)

#include "main.moc"
