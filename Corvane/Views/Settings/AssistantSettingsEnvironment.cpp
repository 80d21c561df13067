// The application's services behind the assistant section.
#include "Views/Settings/AssistantSettingsEnvironment.hpp"

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UUID.hpp>

#include "Foundation/Identity/ShellNotifications.hpp"
#include "Services/AI/AIClient.hpp"
#include "Services/AI/AISettingsStore.hpp"

namespace corvane {

// Fills each slot with a function that fetches its shared service when called, so building the
// environment does not touch the settings store or the notification center.
AssistantSettingsEnvironment AssistantSettingsEnvironment::current() {
  AssistantSettingsEnvironment environment;
  environment.load = [] { return AISettingsStore::shared().load(); };
  environment.save = [](const AISettings& settings) {
    return AISettingsStore::shared().save(settings);
  };
  environment.deleteAPIKey = [](const std::string& profileID) {
    return AISettingsStore::shared().deleteAPIKey(profileID, true);
  };
  environment.announce = [] {
    NotificationCenter::shared().post(std::string(NotificationName::aiSettingsDidChange));
  };
  // The completion and token arrive by value, so both are moved on to the client instead of being
  // copied again.
  environment.testConnection = [](const AISettings& settings,
                                  std::function<void(std::string)> completion,
                                  CancellationToken token) {
    AIClient::testConnection(settings, std::move(completion), std::move(token));
  };
  // Unlike the functions, this address is taken immediately, so the shared manager is obtained
  // while the environment is being built.
  environment.localModels = &OllamaModelManager::shared();
  // Every call makes a new identifier.
  environment.newID = [] { return UUID().uuidString(); };
  return environment;
}

}  // namespace corvane
