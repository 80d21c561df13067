// The assistant section over the real settings store with keys in memory, temporary defaults, a
// local model manager whose preparations the test holds, and a loopback model server for the
// connection test: opening the page stores, announces and cancels nothing; key storage failures
// and a refused deletion show their lines; the test line; the cloud sheet's round trip.
#include <QCoreApplication>
#include <httplib.h>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/KeyStore.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UUID.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/LoopbackHttpServer.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Services/AI/AIClient.hpp"
#include "Services/AI/AISettingsStore.hpp"
#include "Views/Settings/AssistantSettingsModel.hpp"

namespace corvane {
namespace {

// Runs the model over the real settings store and model manager. The callbacks made here capture
// the fixture, so a model must not outlive it; each test keeps its model in a local variable.
class AssistantSettingsModelTests : public ::testing::Test {
 protected:
  AssistantSettingsModelTests() {
    manager = std::make_unique<OllamaModelManager>(
        OllamaModelManager::Settings{
            .prepareRuntime = [this](
                                  const std::string&, OllamaRuntime::StageHandler,
                                  std::function<void(OllamaRuntime::Outcome)> completion,
                                  CancellationToken) { heldPreparation = std::move(completion); }},
        queue);
  }

  // Wraps the store in counting callbacks. The model gets a plain pointer to the manager, which
  // the fixture goes on owning.
  std::unique_ptr<AssistantSettingsModel> makeModel() {
    AssistantSettingsEnvironment environment;
    environment.load = [this] { return store.load(); };
    environment.save = [this](const AISettings& settings) {
      // Counted before the store answers, so a refused save counts as well. A count of 0 therefore
      // means that no save was even tried.
      ++saves;
      return store.save(settings);
    };
    environment.deleteAPIKey = [this](const std::string& id) {
      return store.deleteAPIKey(id, true);
    };
    environment.announce = [this] { ++announcements; };
    environment.testConnection = [](const AISettings& settings,
                                    std::function<void(std::string)> completion,
                                    CancellationToken token) {
      AIClient::testConnection(settings, std::move(completion), std::move(token));
    };
    environment.localModels = manager.get();
    environment.newID = [] { return UUID().uuidString(); };
    return std::make_unique<AssistantSettingsModel>(std::move(environment));
  }

  // Writes past the counting callbacks, so preparing a test leaves saves at 0. A failed assertion
  // in this helper ends only the helper and not the test that called it.
  void storeSettings(const AISettings& settings) { ASSERT_TRUE(store.save(settings)); }

  // The order of the members matters: the defaults are built from the folder and the
  // notifications, and the store from the defaults and the keys. Members are built from top to
  // bottom and destroyed in reverse.
  testing::TemporaryDirectory folder;
  NotificationCenter notifications;
  UserDefaults defaults{folder / "defaults.json", notifications};
  InMemoryKeyStore keys;
  AISettingsStore store{defaults, keys};
  MainQueue queue{std::make_shared<SystemClock>()};
  std::unique_ptr<OllamaModelManager> manager;
  std::function<void(OllamaRuntime::Outcome)> heldPreparation;
  int saves = 0;
  int announcements = 0;
};

TEST_F(AssistantSettingsModelTests, OpeningThePageStoresAnnouncesAndCancelsNothing) {
  AISettings stored;
  stored.enabled = false;
  stored.mode = AISettings::Mode::localFirst;
  stored.localEndpoint = "http://192.168.1.20:11434/v1";
  stored.localModel = "qwen3:4b";
  storeSettings(stored);
  // Started on the manager itself, before a model exists, and for another address than the stored
  // one. Opening the page must not take that difference for a change of endpoint.
  manager->select("qwen3:4b", "http://127.0.0.1:11434/v1", {});
  queue.drain();
  // Without a running preparation the later check that it survived would prove nothing.
  ASSERT_TRUE(manager->state().activeModel) << "a preparation is running";

  const auto model = makeModel();
  model->appeared();
  queue.drain();
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(announcements, 0);
  EXPECT_TRUE(manager->state().activeModel) << "the preparation outlives the page's start";
  EXPECT_EQ(store.load().mode, AISettings::Mode::localFirst) << "local first stays stored";
  EXPECT_FALSE(model->aiEnabled());
  EXPECT_FALSE(model->useCloud());
  EXPECT_EQ(model->localActiveModel(), "qwen3:4b");

  // The assistant is off in the stored settings, so a missing cloud address cannot stop this save.
  model->setUseCloudByUser(true);
  queue.drain();
  EXPECT_FALSE(manager->state().activeModel) << "a mode change cancels it";
  EXPECT_EQ(saves, 1);
}

TEST_F(AssistantSettingsModelTests, AKeyStorageFailureShowsItsLine) {
  const auto model = makeModel();
  model->appeared();
  // Set after the page has loaded, so that the failure meets the save and not the load.
  keys.failAccount(AISettingsStore::blobAccount, KeyStore::operationFailed);
  model->openCloudSheet();
  ASSERT_NE(model->cloudSheet(), nullptr);
  // The sheet edits a profile by its id. A first profile has to exist here, because front() on an
  // empty list is undefined.
  model->cloudSheet()->edit(QString::fromStdString(model->form().cloudProfiles.front().id));
  model->cloudSheet()->setEditBaseURL("https://api.example.org/v1");
  model->cloudSheet()->setEditAPIKey("sk-1");
  // The order matters: store puts the edited fields into the sheet's profile, done tries to finish
  // the sheet, and confirmPrivacy answers the question that a new key raises.
  model->cloudSheet()->store();
  model->cloudSheet()->done();
  model->cloudSheet()->confirmPrivacy();
  EXPECT_EQ(model->cloudSheet(), nullptr) << "the sheet closes";
  EXPECT_EQ(model->savedHint(), localizedText("settings.keychain_save_failed"));
  EXPECT_FALSE(model->savedHintIsSuccess());
  EXPECT_EQ(announcements, 0);
  // The address was part of the same save, so its absence shows that a failed key write leaves no
  // half-stored record.
  EXPECT_FALSE(defaults.string("ai.baseURL").hasValue()) << "nothing reached the defaults";
  EXPECT_FALSE(model->hasAPIKey()) << "no delete button for a key that was not stored";
}

TEST_F(AssistantSettingsModelTests, KeyDeletionDoneAndRefused) {
  // Starts from what the store loads, not from an empty record, so that the profile the key
  // belongs to is kept.
  AISettings stored = store.load();
  stored.apiKey = "sk-stored";
  stored.baseURL = "https://api.example.org/v1";
  stored.cloudPrivacyAcknowledged = true;
  storeSettings(stored);
  const auto model = makeModel();
  model->appeared();
  ASSERT_TRUE(model->hasAPIKey());

  keys.failAccount(AISettingsStore::blobAccount, KeyStore::operationFailed);
  // Asking only opens the confirmation. The deletion is tried when the answer is true, and either
  // answer closes the question.
  model->askDeleteKey();
  EXPECT_TRUE(model->showDeleteKeyConfirm());
  model->answerDeleteKey(true);
  EXPECT_FALSE(model->showDeleteKeyConfirm());
  EXPECT_EQ(model->savedHint(), localizedText("settings.api_delete_key_failed"));
  EXPECT_TRUE(model->hasAPIKey()) << "a refused deletion keeps the key";
  EXPECT_EQ(announcements, 0);

  // Lifts the failure, so from here on only the user's answer decides whether the key stays.
  keys.failAccount(AISettingsStore::blobAccount, KeyStore::success);
  model->askDeleteKey();
  model->answerDeleteKey(false);
  EXPECT_TRUE(model->hasAPIKey()) << "Cancel keeps it";
  model->askDeleteKey();
  model->answerDeleteKey(true);
  EXPECT_EQ(model->savedHint(), localizedText("settings.api_delete_key_done"));
  EXPECT_TRUE(model->savedHintIsSuccess());
  EXPECT_FALSE(model->hasAPIKey());
  EXPECT_EQ(store.load().apiKey, "");
  // The refused and the cancelled attempt announced nothing; the one completed deletion accounts
  // for the 1.
  EXPECT_EQ(announcements, 1);
}

TEST_F(AssistantSettingsModelTests, TheConnectionTestLine) {
  testing::LoopbackHttpServer server;
  // The canned reply carries the text ok, which comes back in the success line below. The
  // handler's path is the stored endpoint /v1 followed by /chat/completions.
  server.server().Post("/v1/chat/completions",
                       [](const httplib::Request&, httplib::Response& reply) {
                         reply.set_content(R"({"message":{"content":"ok"}})", "application/json");
                       });
  server.start();
  AISettings stored = store.load();
  stored.mode = AISettings::Mode::localOnly;
  // A loopback address needs no privacy answer, so the save that comes before the test goes
  // through.
  stored.localEndpoint = server.url("/v1");
  stored.localModel = "tiny";
  storeSettings(stored);
  const auto model = makeModel();
  model->appeared();

  // The call returns before the reply is in, which is why the running state can be checked
  // directly after it.
  model->test();
  EXPECT_TRUE(model->testing());
  EXPECT_EQ(model->testResult(), localizedText("settings.testing"));
  EXPECT_EQ(model->savedHint(), localizedText("settings.saved")) << "a test saves first";
  model->languageChanged();
  EXPECT_EQ(model->testResult(), localizedText("settings.testing"))
      << "a running test keeps its line";
  ASSERT_TRUE(testing::eventually([&] {
    // No event loop runs in the test body, so each try handles the pending Qt events itself;
    // otherwise a result delivered through them would never arrive.
    QCoreApplication::processEvents();
    return !model->testing();
  }));
  EXPECT_EQ(model->testResult().toStdString(), L10n::format("settings.test_ok", {"ok"}));
  EXPECT_TRUE(model->testResultIsSuccess());

  // The settings stay the same and only the server goes away, so the second run must fail on the
  // connection.
  server.stop();
  model->test();
  ASSERT_TRUE(testing::eventually([&] {
    QCoreApplication::processEvents();
    return !model->testing();
  }));
  // The reason for the failure depends on the system, so only the fixed start of the line is
  // compared, taken by formatting it with an empty reason.
  EXPECT_TRUE(model->testResult().startsWith(
      QString::fromStdString(L10n::format("settings.test_fail", {""}))))
      << model->testResult().toStdString();
  EXPECT_FALSE(model->testResultIsSuccess());

  // The local failure does not stay under the cloud mode, even when that mode cannot be stored.
  model->setUseCloudByUser(true);
  EXPECT_TRUE(model->useCloud());
  EXPECT_EQ(model->testResult(), QString());
}

TEST_F(AssistantSettingsModelTests, TheCloudSheetRoundTrip) {
  const auto model = makeModel();
  model->appeared();
  // An unsaved change in the form itself, made before the sheet opens, to show how far cancelling
  // reaches.
  model->setIntensityIndex(2);
  model->openCloudSheet();
  model->cloudSheet()->cancel();
  EXPECT_EQ(model->cloudSheet(), nullptr);
  EXPECT_EQ(model->intensityIndex(), 1) << "cancelling reloads the form: the intensity goes";
  EXPECT_EQ(saves, 0);

  model->openCloudSheet();
  model->cloudSheet()->add();
  model->cloudSheet()->setEditName("Work");
  model->cloudSheet()->setEditBaseURL("https://work.example.org/v1");
  model->cloudSheet()->setEditAPIKey("sk-work");
  model->cloudSheet()->setEditModel("w-1");
  // Return is pressed twice and the sheet must still be open afterwards. Where no default cloud
  // address is set, the untouched default profile is what holds it, with the missing endpoint
  // hint.
  model->cloudSheet()->returnPressed();
  model->cloudSheet()->returnPressed();
  ASSERT_NE(model->cloudSheet(), nullptr);
  if (AISettings::defaultCloudBaseURL().empty()) {
    EXPECT_EQ(model->cloudSheet()->endpointHint(), localizedText("settings.endpoint_missing"))
        << "the stored default profile has no base";
  }
  // A copy of the id, so it stays valid whatever happens to the form's profiles afterwards.
  const auto defaultID = model->form().cloudProfiles.front().id;
  // Deletion works on the active profile, so the default one has to be chosen first. Work is then
  // the profile that is left.
  model->cloudSheet()->choose(QString::fromStdString(defaultID));
  model->cloudSheet()->deleteActive();
  // With the incomplete profile gone, Return gets as far as the privacy question, and the sheet
  // closes only once that is confirmed.
  model->cloudSheet()->returnPressed();
  ASSERT_NE(model->cloudSheet(), nullptr) << "the privacy question comes first";
  EXPECT_TRUE(model->cloudSheet()->showPrivacy());
  model->cloudSheet()->confirmPrivacy();
  EXPECT_EQ(model->cloudSheet(), nullptr);
  EXPECT_EQ(model->savedHint(), localizedText("settings.saved"));
  EXPECT_EQ(announcements, 1);
  // Read again from the store and not from the model. The key and model at the top of the record
  // are those of Work, the remaining profile.
  const AISettings reloaded = store.load();
  EXPECT_EQ(reloaded.apiKey, "sk-work");
  EXPECT_EQ(reloaded.cloudModel, "w-1");
  EXPECT_TRUE(reloaded.cloudPrivacyAcknowledged);
  EXPECT_EQ(model->activeCloudSummary(), "Work · w-1");
  EXPECT_TRUE(model->hasAPIKey());
}

TEST_F(AssistantSettingsModelTests, ALocalSelectionInCloudModeIsIgnored) {
  const auto model = makeModel();
  model->appeared();
  model->selectLocalModel("qwen3:4b");
  // Runs whatever the selection might have queued, so that the check below cannot pass merely
  // because the work was still waiting.
  queue.drain();
  EXPECT_FALSE(manager->state().activeModel);
  EXPECT_EQ(saves, 0);
}

}  // namespace
}  // namespace corvane
