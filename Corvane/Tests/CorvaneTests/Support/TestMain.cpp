// Runs the application's C++ tests inside an offscreen Qt application, with the process's
// preferences, data and cache folders in a private temporary folder so parallel test processes
// never share a defaults file and the real ones are never touched.
#include <QGuiApplication>
#include <cstdlib>

#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "App/ApplicationSetup.hpp"
#include "Foundation/Bridge/MainQueuePump.hpp"

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

int main(int argc, char** argv) {
  const corvane::testing::TemporaryDirectory scratch;
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    ::setenv(variable, (scratch / variable).c_str(), 1);
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication application(argc, argv);
  corvane::ApplicationSetup::prepareProcess();
  corvane::MainQueuePump mainQueuePump(corvane::MainQueue::shared());
  const int status = RUN_ALL_TESTS();
  // As the application does at its end: no sampler reads on while the statics go.
  corvane::MonitorService::shutDownShared();
  return status;
}
