// What the application and the interface tests do alike before QML runs: the process settings
// every page relies on and the QML engine's import path and image providers.
#pragma once

class QQmlEngine;

namespace corvane::ApplicationSetup {

// The main scene, loaded by the application.
inline constexpr const char* mainSceneUrl = "qrc:/Corvane/Main.qml";
// The scene of a process started as a test host: an empty window.
inline constexpr const char* testHostSceneUrl = "qrc:/Corvane/Views/Shell/TestHostScene.qml";

// Call right after the application object exists. Qt sets the C library's locale from the
// environment, which would make every printf-style number follow the user's locale (a decimal
// comma); the interface writes numbers the same way in both its languages, so numbers are reset
// to the neutral form. Windows draw their pages without a depth or stencil buffer.
void prepareProcess();

// Makes the application's QML module and image providers available to `engine`.
void configureEngine(QQmlEngine& engine);

}  // namespace corvane::ApplicationSetup
