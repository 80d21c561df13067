// The CorvaneTest module's types: the fixture set's members as QML singletons, which the set
// keeps owning (the engines only borrow them).
#pragma once

#include <QJSEngine>
#include <QQmlEngine>

#include <QtQml/qqml.h>

#include "QmlTestFixtures.hpp"

// Marks the fixture as owned by C++ before QML sees it. An engine may otherwise delete a
// parentless object returned by a singleton factory, and these are members of the fixture set, not
// heap objects of their own.
template <typename Fixture>
Fixture* singleton(Fixture* fixture) {
  QJSEngine::setObjectOwnership(fixture, QJSEngine::CppOwnership);
  return fixture;
}

// Pattern for the structs below: the struct is never the QML type itself, but carries the
// registration macros for the foreign class and the factory the engine calls. Q_GADGET gives it
// the meta-object data these macros need without making it a QObject.
struct TestEnvironmentSingleton {
  Q_GADGET
  QML_FOREIGN(TestEnvironment)
  QML_NAMED_ELEMENT(TestEnvironment)
  QML_SINGLETON

 public:
  // Must be public to serve as the factory, and Q_GADGET leaves private access behind it. The set
  // is looked up from the engine, so the singleton belongs to that engine's fixtures.
  static TestEnvironment* create(QQmlEngine* engine, QJSEngine*) {
    return singleton(&QmlTestFixtures::of(engine).environment);
  }
};

// QML sees a shorter name than the C++ class. A test must call `reset` before using the model or
// the clock, since both are null until then.
struct CleanupFixtureSingleton {
  Q_GADGET
  QML_FOREIGN(CleanupPageQmlFixture)
  QML_NAMED_ELEMENT(CleanupFixture)
  QML_SINGLETON

 public:
  static CleanupPageQmlFixture* create(QQmlEngine* engine, QJSEngine*) {
    return singleton(&QmlTestFixtures::of(engine).cleanup);
  }
};

struct AIToolsFixtureSingleton {
  Q_GADGET
  QML_FOREIGN(AIToolCleanupPageQmlFixture)
  QML_NAMED_ELEMENT(AIToolsFixture)
  QML_SINGLETON

 public:
  static AIToolCleanupPageQmlFixture* create(QQmlEngine* engine, QJSEngine*) {
    return singleton(&QmlTestFixtures::of(engine).aiTools);
  }
};

struct DiskMapFixtureSingleton {
  Q_GADGET
  QML_FOREIGN(DiskMapPageQmlFixture)
  QML_NAMED_ELEMENT(DiskMapFixture)
  QML_SINGLETON

 public:
  static DiskMapPageQmlFixture* create(QQmlEngine* engine, QJSEngine*) {
    return singleton(&QmlTestFixtures::of(engine).diskMap);
  }
};

// Here the QML name equals the C++ class name, as it does for FocusRingProbe and TestEnvironment.
struct AccessibilityAuditSingleton {
  Q_GADGET
  QML_FOREIGN(AccessibilityAudit)
  QML_NAMED_ELEMENT(AccessibilityAudit)
  QML_SINGLETON

 public:
  static AccessibilityAudit* create(QQmlEngine* engine, QJSEngine*) {
    return singleton(&QmlTestFixtures::of(engine).accessibilityAudit);
  }
};

struct FocusRingProbeSingleton {
  Q_GADGET
  QML_FOREIGN(FocusRingProbe)
  QML_NAMED_ELEMENT(FocusRingProbe)
  QML_SINGLETON

 public:
  static FocusRingProbe* create(QQmlEngine* engine, QJSEngine*) {
    return singleton(&QmlTestFixtures::of(engine).focusRingProbe);
  }
};

struct LiveReadingsFixtureSingleton {
  Q_GADGET
  QML_FOREIGN(LiveReadingsQmlFixture)
  QML_NAMED_ELEMENT(LiveReadingsFixture)
  QML_SINGLETON

 public:
  static LiveReadingsQmlFixture* create(QQmlEngine* engine, QJSEngine*) {
    return singleton(&QmlTestFixtures::of(engine).liveReadings);
  }
};

struct MonitorFixtureSingleton {
  Q_GADGET
  QML_FOREIGN(MonitorQmlFixture)
  QML_NAMED_ELEMENT(MonitorFixture)
  QML_SINGLETON

 public:
  static MonitorQmlFixture* create(QQmlEngine* engine, QJSEngine*) {
    return singleton(&QmlTestFixtures::of(engine).monitor);
  }
};

struct SoftwareFixtureSingleton {
  Q_GADGET
  QML_FOREIGN(SoftwarePageQmlFixture)
  QML_NAMED_ELEMENT(SoftwareFixture)
  QML_SINGLETON

 public:
  static SoftwarePageQmlFixture* create(QQmlEngine* engine, QJSEngine*) {
    return singleton(&QmlTestFixtures::of(engine).software);
  }
};

// `reset` must run before a test starts a scan, because it creates the service that the scan is
// started on.
struct DiagnosticFixtureSingleton {
  Q_GADGET
  QML_FOREIGN(DiagnosticPageQmlFixture)
  QML_NAMED_ELEMENT(DiagnosticFixture)
  QML_SINGLETON

 public:
  static DiagnosticPageQmlFixture* create(QQmlEngine* engine, QJSEngine*) {
    return singleton(&QmlTestFixtures::of(engine).diagnostic);
  }
};

struct UninstallSheetFixtureSingleton {
  Q_GADGET
  QML_FOREIGN(UninstallSheetQmlFixture)
  QML_NAMED_ELEMENT(UninstallSheetFixture)
  QML_SINGLETON

 public:
  static UninstallSheetQmlFixture* create(QQmlEngine* engine, QJSEngine*) {
    return singleton(&QmlTestFixtures::of(engine).uninstallSheet);
  }
};

struct SettingsFixtureSingleton {
  Q_GADGET
  QML_FOREIGN(SettingsPageQmlFixture)
  QML_NAMED_ELEMENT(SettingsFixture)
  QML_SINGLETON

 public:
  static SettingsPageQmlFixture* create(QQmlEngine* engine, QJSEngine*) {
    return singleton(&QmlTestFixtures::of(engine).settings);
  }
};

struct PetSettingsFixtureSingleton {
  Q_GADGET
  QML_FOREIGN(PetSettingsQmlFixture)
  QML_NAMED_ELEMENT(PetSettingsFixture)
  QML_SINGLETON

 public:
  static PetSettingsQmlFixture* create(QQmlEngine* engine, QJSEngine*) {
    return singleton(&QmlTestFixtures::of(engine).petSettings);
  }
};

struct PogwellFixtureSingleton {
  Q_GADGET
  QML_FOREIGN(PogwellOverlayQmlFixture)
  QML_NAMED_ELEMENT(PogwellFixture)
  QML_SINGLETON

 public:
  static PogwellOverlayQmlFixture* create(QQmlEngine* engine, QJSEngine*) {
    return singleton(&QmlTestFixtures::of(engine).pogwell);
  }
};

// A further fixture needs the same three parts: a member in the set, a struct like this one, and a
// `create` that passes the member's address through `singleton`.
struct MenuBarPanelFixtureSingleton {
  Q_GADGET
  QML_FOREIGN(MenuBarPanelQmlFixture)
  QML_NAMED_ELEMENT(MenuBarPanelFixture)
  QML_SINGLETON

 public:
  static MenuBarPanelQmlFixture* create(QQmlEngine* engine, QJSEngine*) {
    return singleton(&QmlTestFixtures::of(engine).menuBarPanel);
  }
};
