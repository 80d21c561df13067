// Runs the application's QML tests (tst_*.qml) with the application's QML module, in an
// offscreen window system, with the process's preferences, data and cache folders in a private
// temporary folder.
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <cstdlib>
#include <memory>

#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "AIToolCleanupPageQmlFixture.hpp"
#include "AccessibilityAudit.hpp"
#include "App/ApplicationSetup.hpp"
#include "CleanupPageQmlFixture.hpp"
#include "DiagnosticPageQmlFixture.hpp"
#include "DiskMapPageQmlFixture.hpp"
#include "FocusRingProbe.hpp"
#include "Foundation/Bridge/MainQueuePump.hpp"
#include "Foundation/Identity/LocalIdentity.hpp"
#include "Foundation/Localization/AppLanguage.hpp"
#include "LiveReadingsQmlFixture.hpp"
#include "MenuBarPanelQmlFixture.hpp"
#include "MonitorQmlFixture.hpp"
#include "PetSettingsQmlFixture.hpp"
#include "PogwellOverlayQmlFixture.hpp"
#include "SettingsPageQmlFixture.hpp"
#include "ShownTextAudit.hpp"
#include "SoftwarePageQmlFixture.hpp"
#include "UninstallSheetQmlFixture.hpp"
#include "Views/Window/WindowControlsObject.hpp"

Q_IMPORT_QML_PLUGIN(CorvanePlugin)

// What QML tests need beyond the application's own types: writing the preferences and posting
// notifications, as the settings page and the menu commands do, and a place for snapshots.
class TestEnvironment : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  Q_INVOKABLE bool setDefault(const QString& key, const QString& value) {
    return corvane::UserDefaults::standard().set(key.toStdString(), value.toStdString()).hasValue();
  }
  Q_INVOKABLE bool removeDefault(const QString& key) {
    return corvane::UserDefaults::standard().remove(key.toStdString()).hasValue();
  }
  // The Boolean stored under `key`, or undefined when there is none of that type.
  Q_INVOKABLE QVariant booleanDefault(const QString& key) const {
    const auto value = corvane::UserDefaults::standard().boolean(key.toStdString());
    return value.hasValue() ? QVariant(value.value()) : QVariant();
  }
  Q_INVOKABLE void post(const QString& name) {
    corvane::NotificationCenter::shared().post(name.toStdString());
  }
  // Where a snapshot named `name` ("card-light.png") goes: the build folder's snapshots, for
  // people to look at.
  Q_INVOKABLE QString snapshotPath(const QString& name) const {
    const QDir folder(QStringLiteral(CORVANE_SNAPSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    return folder.filePath(name);
  }
  // Puts text, a file and an image on the clipboard, as another application might.
  Q_INVOKABLE void fillClipboard() {
    auto data = std::make_unique<QMimeData>();
    data->setText(QStringLiteral("earlier text"));
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/earlier-file"))});
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data.release());
  }
  Q_INVOKABLE QStringList clipboardFormats() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr ? data->formats() : QStringList();
  }
  Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
  // Shows the window buttons as GNOME's layout text `layout` has them, from then on whatever the
  // desktop says; false, changing nothing, for a text that is no layout.
  Q_INVOKABLE bool useButtonLayout(QObject* controls, const QString& layout) {
    auto* object = qobject_cast<corvane::WindowControlsObject*>(controls);
    const auto parsed = corvane::WindowButtonLayout::fromGnome(layout.toStdString());
    if (object == nullptr || !parsed) {
      return false;
    }
    object->follow(nullptr);
    object->setLayout(*parsed);
    return true;
  }
  // Whether a file exists and is not empty (for snapshots just saved).
  Q_INVOKABLE bool isNonEmptyFile(const QString& path) const { return QFileInfo(path).size() > 0; }
  // What the window of `item` shows that is not in `language` ("en", "zh-Hans"), one line per
  // text; `allowed` holds the names the fixture shows. Empty when all is in the language.
  Q_INVOKABLE QStringList languageProblems(QQuickItem* item, const QString& language,
                                           const QStringList& allowed = {}) const {
    return corvane::testing::ShownTextAudit::problems(item, language, allowed);
  }
  // The short name the health page greets this account by.
  Q_INVOKABLE QString accountName() const {
    return QString::fromStdString(corvane::LocalIdentity::shared().shortName());
  }
  // The interface language in force, "en" or "zh-Hans".
  Q_INVOKABLE QString interfaceLanguage() const {
    return corvane::currentAppLanguage() == corvane::AppLanguage::english
               ? QStringLiteral("en")
               : QStringLiteral("zh-Hans");
  }
};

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
    qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "TestEnvironment", &environment_);
    qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "CleanupFixture", &cleanupFixture_);
    qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "AIToolsFixture", &aiToolsFixture_);
    qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "AccessibilityAudit", &accessibilityAudit_);
    qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "FocusRingProbe", &focusRingProbe_);
    qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "DiskMapFixture", &diskMapFixture_);
    qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "LiveReadingsFixture", &liveReadingsFixture_);
    qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "MonitorFixture", &monitorFixture_);
    qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "SoftwareFixture", &softwareFixture_);
    qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "DiagnosticFixture", &diagnosticFixture_);
    qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "UninstallSheetFixture", &sheetFixture_);
    qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "SettingsFixture", &settingsFixture_);
    qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "PetSettingsFixture", &petFixture_);
    qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "PogwellFixture", &pogwellFixture_);
    qmlRegisterSingletonInstance("CorvaneTest", 1, 0, "MenuBarPanelFixture", &panelFixture_);
  }

  void cleanupTestCase() {
    cleanupFixture_.release();
    aiToolsFixture_.release();
    softwareFixture_.release();
    diagnosticFixture_.release();
    diskMapFixture_.release();
    settingsFixture_.release();
    petFixture_.release();
    pogwellFixture_.release();
    panelFixture_.release();
    // As the application does at its end: no sampler reads on while the statics go.
    corvane::MonitorService::shutDownShared();
    pump_.reset();
  }

 private:
  corvane::testing::TemporaryDirectory scratch_;
  TestEnvironment environment_;
  CleanupPageQmlFixture cleanupFixture_;
  AIToolCleanupPageQmlFixture aiToolsFixture_;
  DiskMapPageQmlFixture diskMapFixture_;
  AccessibilityAudit accessibilityAudit_;
  FocusRingProbe focusRingProbe_;
  LiveReadingsQmlFixture liveReadingsFixture_;
  MonitorQmlFixture monitorFixture_;
  SoftwarePageQmlFixture softwareFixture_;
  DiagnosticPageQmlFixture diagnosticFixture_;
  UninstallSheetQmlFixture sheetFixture_;
  SettingsPageQmlFixture settingsFixture_;
  PetSettingsQmlFixture petFixture_;
  PogwellOverlayQmlFixture pogwellFixture_;
  MenuBarPanelQmlFixture panelFixture_;
  std::unique_ptr<corvane::MainQueuePump> pump_;
};

QUICK_TEST_MAIN_WITH_SETUP(CorvaneQml, Setup)

#include "main.moc"
#include "moc_AIToolCleanupPageQmlFixture.cpp"
#include "moc_AccessibilityAudit.cpp"
#include "moc_CleanupPageQmlFixture.cpp"
#include "moc_DiagnosticPageQmlFixture.cpp"
#include "moc_DiskMapPageQmlFixture.cpp"
#include "moc_FocusRingProbe.cpp"
#include "moc_LiveReadingsQmlFixture.cpp"
#include "moc_MenuBarPanelQmlFixture.cpp"
#include "moc_MonitorQmlFixture.cpp"
#include "moc_PetSettingsQmlFixture.cpp"
#include "moc_PogwellOverlayQmlFixture.cpp"
#include "moc_SettingsPageQmlFixture.cpp"
#include "moc_SoftwarePageQmlFixture.cpp"
#include "moc_UninstallSheetQmlFixture.cpp"
