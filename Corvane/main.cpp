// Entry point of the desktop application `corvane`.
#include <QApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

#include <QtQml/qqmlextensionplugin.h>

#include <PlatformKit/MainQueue.hpp>

#include "App/ApplicationSetup.hpp"
#include "Bridge/MainQueuePump.hpp"

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

int main(int argc, char* argv[]) {
  // Widgets are needed by the charts of the monitor pages.
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvane"));
  corvane::ApplicationSetup::prepareProcess();
  corvane::MainQueuePump mainQueuePump(corvane::MainQueue::shared());

  QQmlApplicationEngine engine;
  corvane::ApplicationSetup::configureEngine(engine);
  const QUrl mainScene(QString::fromLatin1(corvane::ApplicationSetup::mainSceneUrl));
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreated, &application,
      [mainScene](QObject* object, const QUrl& url) {
        if (object == nullptr && url == mainScene) {
          QCoreApplication::exit(1);
        }
      },
      Qt::QueuedConnection);
  engine.load(mainScene);
  return QApplication::exec();
}
