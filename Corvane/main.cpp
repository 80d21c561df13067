// Entry point of the desktop application `corvane`.
#include <QApplication>
#include <QDBusConnection>
#include <QFileDialog>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QUrl>
#include <memory>
#include <optional>

#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>

#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "App/AppDelegate.hpp"
#include "App/ApplicationSetup.hpp"
#include "App/FirstFrameReport.hpp"
#include "App/FrameTimesReport.hpp"
#include "App/HelperDialogPresenter.hpp"
#include "App/PageMemoryRelease.hpp"
#include "App/PrivilegedHelperLaunch.hpp"
#include "App/RendererChoice.hpp"
#include "App/ShellCommandsObject.hpp"
#include "App/ShellMonitorLink.hpp"
#include "App/SingleInstance.hpp"
#include "App/SleepWatcher.hpp"
#include "App/TerminationSignals.hpp"
#include "Foundation/Bridge/MainQueuePump.hpp"
#include "Foundation/Launch/LaunchPhase.hpp"
#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtTranslations.hpp"
#include "Services/AI/LocalModels/OllamaModelManager.hpp"
#include "Services/AI/LocalModels/OllamaRuntime.hpp"
#include "Services/DesktopIntegration/WindowActivation.hpp"
#include "Services/Navigation/AppNavigator.hpp"
#include "Services/Navigation/MainWindowRouter.hpp"
#include "Services/Update/LinuxUpdateDriver.hpp"
#include "Views/DiskMap/DiskMapPageShared.hpp"

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

int main(int argc, char* argv[]) {
  // Before Qt connects to the X server, which takes the startup id out of the environment.
  const QByteArray activationToken = corvane::WindowActivation::launchToken();
  // Widgets are needed by the charts of the monitor pages.
  QApplication application(argc, argv);
  // Also the X11 window class, which the desktop entry's StartupWMClass names.
  QApplication::setApplicationName(QStringLiteral("Corvane"));
  QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
  // The desktop entry's id: Wayland compositors match windows to the entry, and so their icon
  // and name in docks and switchers, by it.
  QApplication::setDesktopFileName(QString::fromLatin1(corvane::PlatformContext::bundleIdentifier));
  // For window systems that take the icon from the window (X11).
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/Corvane/AppIcon.svg")));
  // Closing the main window leaves the application running; only a quit ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  corvane::ApplicationSetup::prepareProcess();
  // Before the first window, which fixes its renderer.
  if (corvane::prefersSoftwareRenderer(corvane::GraphicsEnvironment::current())) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  }
  corvane::MainQueuePump mainQueuePump(corvane::MainQueue::shared());
  const corvane::QtTranslations qtTranslations(corvane::LanguageResolver::shared(),
                                               corvane::NotificationCenter::shared());

  // Before anything else, so the session's termination always takes the quit path.
  corvane::TerminationSignals terminationSignals;
  const bool testHost = corvane::AppDelegate::isRunningTests();
  corvane::SingleInstance instance(corvane::SingleInstance::defaultSocketPath());
  if (!testHost && instance.claim(activationToken) == corvane::SingleInstance::Role::secondary) {
    return 0;
  }
  // A first run stores a handful of values while the window is built: written once after the
  // first frame rather than each with its own atomic replacement on the main thread.
  std::optional<corvane::UserDefaults::WriteBatch> startWrites(std::in_place,
                                                               corvane::UserDefaults::standard());

  corvane::AppDelegate delegate(
      corvane::ShellMonitorLink::shared(),
      {.synchronizeHelperRegistration = corvane::PrivilegedHelperLaunch::synchronizationHook(
           corvane::UninstallHelperClient::shared()),
       .cancelModelDownload = [] { corvane::OllamaModelManager::shared().cancel(); },
       .shutDownModelRuntime = [] { corvane::OllamaRuntime::shared().shutdown(); },
       .openMainWindow =
           [](const QByteArray& activationToken) {
             corvane::MainWindowRouter::openMainWindow(activationToken);
           }},
      testHost);
  QObject::connect(&delegate, &corvane::AppDelegate::terminateNow, &application,
                   &QCoreApplication::quit, Qt::QueuedConnection);
  QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                   &corvane::AppDelegate::willTerminate);
  QObject::connect(&instance, &corvane::SingleInstance::reopenRequested, &delegate,
                   &corvane::AppDelegate::shouldHandleReopen);
  QObject::connect(&terminationSignals, &corvane::TerminationSignals::received, &delegate,
                   &corvane::AppDelegate::requestSessionQuit);

  // The disk map's folder chooser: a widget dialog, which only a widget application can make.
  corvane::DiskMapPageShared::sharedModel().setFolderChooser(
      [](const QString& start, std::function<void(const QString&)> done) {
        auto* dialog = new QFileDialog(nullptr, QString(), start);  // NOLINT: deletes itself
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setLabelText(QFileDialog::Accept,
                             QString::fromStdString(corvane::L10n::string("diskmap.choose")));
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                         [done = std::move(done)](const QString& chosen) { done(chosen); });
        dialog->open();
      });

  QQmlApplicationEngine engine;
  corvane::ApplicationSetup::configureEngine(engine);
  // Before the launch sequence, so every privileged move and question goes through the helper.
  corvane::HelperDialogPresenter helperDialogs(engine);
  corvane::PrivilegedHelperLaunch::installClient(corvane::UninstallHelperClient::sharedPointer(),
                                                 helperDialogs);
  const QUrl scene(QString::fromLatin1(testHost ? corvane::ApplicationSetup::testHostSceneUrl
                                                : corvane::ApplicationSetup::mainSceneUrl));
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreated, &application,
      [scene](QObject* object, const QUrl& url) {
        if (object == nullptr && url == scene) {
          QCoreApplication::exit(1);
        }
      },
      Qt::QueuedConnection);
  corvane::LaunchPhase& launchPhase = corvane::LaunchPhase::shared();
  if (!testHost) {
    // What the first frame need not wait for starts after it.
    launchPhase.hold();
    corvane::FirstFrameReport::install(launchPhase);
  }
  launchPhase.afterFirstFrame([&startWrites] { startWrites.reset(); });
  engine.load(scene);
  auto* const mainWindow = engine.rootObjects().isEmpty()
                               ? nullptr
                               : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
  launchPhase.watch(mainWindow);
  if (!testHost) {
    corvane::FrameTimesReport::install(mainWindow);
    corvane::MainWindowRouter::setOpenWindowHandler([&engine, scene] { engine.load(scene); });
    auto* commands = engine.singletonInstance<corvane::ShellCommandsObject*>(
        qmlTypeId("Corvane", 1, 0, "ShellCommands"));
    if (commands != nullptr) {
      QObject::connect(commands, &corvane::ShellCommandsObject::quitRequested, &delegate,
                       &corvane::AppDelegate::requestQuit);
    }
  }
  delegate.didFinishLaunching(QCoreApplication::arguments());
  const corvane::PageMemoryRelease pageMemoryRelease(corvane::AppNavigator::shared(), engine);
  std::unique_ptr<corvane::SleepWatcher> sleepWatcher;
  if (!testHost) {
    sleepWatcher = std::make_unique<corvane::SleepWatcher>(QDBusConnection::systemBus(),
                                                           corvane::NotificationCenter::shared());
  }
  // A relaunch after an update starts once the history is saved and the socket let go, or the new
  // process would hand over to this one and end.
  corvane::UpdateRelaunch::setQuitHandler([&delegate] { delegate.requestQuit(); });
  const int status = QApplication::exec();
  // The samplers read on threads of their own: stopped and waited for here, none reads on while
  // the statics they use are destroyed.
  corvane::MonitorService::shutDownShared();
  instance.stopListening();
  corvane::UpdateRelaunch::runIfRequested();
  return status;
}
