// What the assistant section reaches outside the page: the settings store with its key storage,
// the announcement of a store, the connection test and the shared local model manager.
// `current()` is the application's; tests hand in their own.
#pragma once

#include <functional>
#include <string>

#include "Services/AI/AISettings.hpp"
#include "Services/AI/LocalModels/OllamaModelManager.hpp"

namespace corvane {

struct AssistantSettingsEnvironment {
  std::function<AISettings()> load;
  // False when the key storage refused; nothing was stored then.
  std::function<bool(const AISettings&)> save;
  std::function<bool(const std::string& profileID)> deleteAPIKey;
  std::function<void()> announce;
  // Runs one test exchange; the completion's text may arrive on any thread.
  std::function<void(const AISettings&, std::function<void(std::string)>, CancellationToken)>
      testConnection;
  // Must outlive the page.
  OllamaModelManager* localModels = nullptr;
  // A new random UUID in upper-case text form.
  std::function<std::string()> newID;

  [[nodiscard]] static AssistantSettingsEnvironment current();
};

}  // namespace corvane
