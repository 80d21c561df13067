// The local model picker drawn over fake manager states (nothing installed, a download at 50 %,
// a failure, no server with each way of getting one, another account's server) in both
// languages and both appearances, saved as snapshots/local-models-*.png for people to look at.
#include <QCoreApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "App/ApplicationSetup.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Theme/AppAppearance.hpp"
#include "ShownTextAudit.hpp"
#include "Views/LocalModels/LocalModelsPickerModel.hpp"

namespace corvane {
namespace {

// A choice made while no server answers fetches and installs one first; the sheet says so
// before, and not while a list request or a preparation runs.
TEST(LocalModelsPickerSnapshotTests, AMissingServiceIsAnnouncedBeforeAChoice) {
  // The manager is built over this queue and the model over the manager; locals are destroyed in
  // reverse order, so each goes before what it was given.
  MainQueue queue(std::make_shared<SystemClock>());
  OllamaModelManager manager(OllamaModelManager::Settings{.prepareRuntime = [](auto&&...) {}},
                             queue);
  LocalModelsPickerModel model(manager, nullptr);
  struct Case {
    const char* name;
    bool unavailable;
    bool refreshing;
    bool busy;
    bool announced;
    bool portTaken = false;
  };
  // Only "no answer" expects the notice. The three rows after it keep the list unavailable and add
  // one more condition each, and any of these has to silence it.
  for (const Case& c :
       {Case{"answers", false, false, false, false}, Case{"no answer", true, false, false, true},
        Case{"asking again", true, true, false, false}, Case{"preparing", true, false, true, false},
        Case{"another account's server", true, false, false, false, true}}) {
    OllamaModelManager::State state;
    state.catalogUnavailable = c.unavailable;
    state.isRefreshing = c.refreshing;
    // A preparation is recognised by its model name alone; stage and progress stay as constructed.
    if (c.busy) {
      state.activeModel = "qwen3.5:0.8b";
    }
    if (c.portTaken) {
      state.failure = OllamaModelFailure::of(OllamaModelFailure::Kind::foreignServer);
    }
    model.present(state);
    EXPECT_EQ(model.serviceMissing(), c.announced) << c.name;
  }
}

// Each language draws seven states in two appearances, 2 × 7 × 2 = 28 images, and then checks a
// few values and the notice text directly.
TEST(LocalModelsPickerSnapshotTests, ThePickerShowsItsStatesInBothLanguages) {
  UserDefaults& defaults = UserDefaults::standard();
  MainQueue queue(std::make_shared<SystemClock>());
  // A manager that is never asked anything: the states are presented directly.
  OllamaModelManager manager(OllamaModelManager::Settings{.prepareRuntime = [](auto&&...) {}},
                             queue);
  // The lambda below holds a reference to this variable, so assigning it changes the answer
  // without a new model. The loop assigns it before present(), so that state and source belong
  // together.
  OllamaServerSource source = OllamaServerSource::download;
  LocalModelsPickerModel model(manager, nullptr, [&source] { return source; });
  model.setEndpoint(QStringLiteral("http://127.0.0.1:9/v1"));

  OllamaModelManager::State nothing;
  OllamaModelManager::State downloading;
  // The first model is a recommended one and shares that row; only llama3 adds one. That is why 4
  // rows are expected below and not 5.
  downloading.models = {{"qwen3.5:0.8b", 1'300'000'000}, {"llama3:latest", 4'700'000'000}};
  downloading.activeModel = "qwen3.5:2b";
  downloading.stage = OllamaModelStage::downloading;
  downloading.progress = 0.5;
  OllamaModelManager::State failed;
  failed.failedModel = "qwen3.5:4b";
  failed.failure = OllamaModelFailure::http(500);
  OllamaModelManager::State noService;
  noService.catalogUnavailable = true;
  OllamaModelManager::State foreignServer;
  foreignServer.catalogUnavailable = true;
  foreignServer.failure = OllamaModelFailure::of(OllamaModelFailure::Kind::foreignServer);

  // The engine, component and window are declared before the object, so the object is destroyed
  // first, while the engine and the model it is bound to still exist.
  QQmlEngine engine;
  ApplicationSetup::configureEngine(engine);
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick\nimport Corvane\nLocalModelsPicker { required property var pickerModel; "
      "model: pickerModel }",
      QUrl());
  QQuickWindow window;
  window.resize(480, 560);
  // A required property must have its value at creation, so a plain create() would fail here. The
  // caller owns the returned object.
  std::unique_ptr<QObject> object(
      component.createWithInitialProperties({{"pickerModel", QVariant::fromValue(&model)}}));
  ASSERT_NE(object, nullptr) << component.errorString().toStdString();
  auto* picker = qobject_cast<QQuickItem*>(object.get());
  // This sets the visual parent only, which puts the item into the window's scene to be drawn; the
  // unique_ptr keeps the ownership.
  picker->setParentItem(window.contentItem());
  window.show();

  const std::filesystem::path folder = CORVANE_SNAPSHOT_DIR;
  std::filesystem::create_directories(folder);
  // Without a server: one that a choice downloads, one installed that it starts, and one the
  // user has to install.
  const struct {
    const char* name;
    const OllamaModelManager::State* state;
    // Rows that name no source get this default, so only the two longer "noservice" rows differ
    // from it.
    OllamaServerSource source = OllamaServerSource::download;
  } states[] = {{"nothing", &nothing},
                {"download", &downloading},
                {"failure", &failed},
                {"noservice", &noService},
                {"noservice-start", &noService, OllamaServerSource::installedProgram},
                {"noservice-install", &noService, OllamaServerSource::none},
                {"foreignserver", &foreignServer}};
  for (const char* language : {"en", "zh-Hans"}) {
    ASSERT_TRUE(defaults.set("app.language", language).hasValue());
    for (const auto& [name, state, stateSource] : states) {
      source = stateSource;
      model.present(*state);
      for (const bool dark : {false, true}) {
        ASSERT_TRUE(defaults.set(storedAppearanceKey, dark ? "dark" : "light").hasValue());
        // Handling one event can post others, such as a new layout after a text change. Several
        // rounds let the sheet settle before its height is read and the picture taken.
        for (int turn = 0; turn < 5; ++turn) {
          QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // The sheet's height depends on state and language, so the window follows it for each
        // picture; 480 × 560 was only a start. The cast drops a fraction.
        window.resize(480, static_cast<int>(picker->height()));
        const QImage image = window.grabWindow();
        ASSERT_FALSE(image.isNull());
        // For example local-models-noservice-start-zh-Hans-dark.png; state, language and
        // appearance together keep the names distinct.
        const std::string file = std::string("local-models-") + name + "-" + language +
                                 (dark ? "-dark.png" : "-light.png");
        EXPECT_TRUE(image.save(QString::fromStdString((folder / file).string()))) << file;
        // The problems are joined and compared with an empty text, so that a failure prints every
        // one of them.
        EXPECT_EQ(
            testing::ShownTextAudit::problems(window.contentItem(), QString::fromLatin1(language))
                .join('\n')
                .toStdString(),
            "")
            << file << ": texts not in the interface language";
      }
    }
    // The rows: three recommended and the other installed model.
    model.present(downloading);
    EXPECT_EQ(model.rows().size(), 4);
    EXPECT_EQ(model.progressText(), QStringLiteral("50%"));
    model.present(failed);
    EXPECT_EQ(model.failureMessageKey(), QStringLiteral("settings.local_download_failed"));
    // Without a download nothing in the sheet promises one; it offers to check again instead.
    source = OllamaServerSource::none;
    model.present(noService);
    // The next checks read the QML items and not the model, so the bindings need these turns to
    // take over the state just presented.
    for (int turn = 0; turn < 5; ++turn) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // findChild goes by objectName, not by the QML id, so renaming the object there makes this
    // null.
    const auto* notice =
        picker->findChild<QQuickItem*>(QStringLiteral("localModels.serviceMissing"));
    const auto* checkAgain =
        picker->findChild<QQuickItem*>(QStringLiteral("localModels.checkAgain"));
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(checkAgain, nullptr);
    EXPECT_TRUE(checkAgain->isVisible());
    const std::string noticeText = notice->property("text").toString().toStdString();
    // Searches for the sentence inside the notice, which may hold more text; L10n gives it in the
    // language set at the top of the loop.
    EXPECT_NE(noticeText.find(L10n::string("settings.local_install_self")), std::string::npos);
    EXPECT_EQ(noticeText.find(L10n::string("settings.local_server_download_hint")),
              std::string::npos);
  }
  // The stored language outlives this test, so it is put back to English for the tests that run
  // after it in the same process.
  ASSERT_TRUE(defaults.set("app.language", "en").hasValue());
}

}  // namespace
}  // namespace corvane
