// The objects QML tests reach through `import CorvaneTest`: one set per test process, which
// outlives the QML engines that read it, handed to each engine as it is made.
#pragma once

#include <QObject>
#include <QQmlEngine>

#include "AIToolCleanupPageQmlFixture.hpp"
#include "AccessibilityAudit.hpp"
#include "CleanupPageQmlFixture.hpp"
#include "DiagnosticPageQmlFixture.hpp"
#include "DiskMapPageQmlFixture.hpp"
#include "FocusRingProbe.hpp"
#include "LiveReadingsQmlFixture.hpp"
#include "MenuBarPanelQmlFixture.hpp"
#include "MonitorQmlFixture.hpp"
#include "PetSettingsQmlFixture.hpp"
#include "PogwellOverlayQmlFixture.hpp"
#include "SettingsPageQmlFixture.hpp"
#include "SoftwarePageQmlFixture.hpp"
#include "TestEnvironment.hpp"
#include "UninstallSheetQmlFixture.hpp"

class QmlTestFixtures final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Makes this set the one `of(engine)` finds.
  void attach(QQmlEngine& engine) {
    engine.setProperty(engineProperty, QVariant::fromValue<QObject*>(this));
  }

  // The set attached to `engine`; the test process stops when there is none, as no test can run.
  static QmlTestFixtures& of(QQmlEngine* engine) {
    auto* fixtures =
        qobject_cast<QmlTestFixtures*>(engine->property(engineProperty).value<QObject*>());
    if (fixtures == nullptr) {
      qFatal("CorvaneTest: no fixtures attached to this QML engine");
    }
    return *fixtures;
  }

  // Lets every held scan finish.
  void release() {
    cleanup.release();
    aiTools.release();
    software.release();
    diagnostic.release();
    diskMap.release();
    settings.release();
    petSettings.release();
    pogwell.release();
    menuBarPanel.release();
  }

  TestEnvironment environment;
  CleanupPageQmlFixture cleanup;
  AIToolCleanupPageQmlFixture aiTools;
  DiskMapPageQmlFixture diskMap;
  AccessibilityAudit accessibilityAudit;
  FocusRingProbe focusRingProbe;
  LiveReadingsQmlFixture liveReadings;
  MonitorQmlFixture monitor;
  SoftwarePageQmlFixture software;
  DiagnosticPageQmlFixture diagnostic;
  UninstallSheetQmlFixture uninstallSheet;
  SettingsPageQmlFixture settings;
  PetSettingsQmlFixture petSettings;
  PogwellOverlayQmlFixture pogwell;
  MenuBarPanelQmlFixture menuBarPanel;

 private:
  static constexpr const char* engineProperty = "corvaneTestFixtures";
};
