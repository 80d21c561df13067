// The one object through which the application lists the models of the local model server,
// pulls a missing model with visible progress and hands a ready model over. A selection first
// has the runtime make sure the server answers. All state lives on the main queue; late results
// are recognised by the generation (operation or refresh id) taken when their work started and
// are dropped without any change.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/Expected.hpp>
#include <PlatformKit/HttpClient.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UUID.hpp>

#include "Services/AI/LocalModels/OllamaEndpoint.hpp"
#include "Services/AI/LocalModels/OllamaModelFailure.hpp"
#include "Services/AI/LocalModels/OllamaRuntime.hpp"
#include "Services/AI/LocalModels/PullProgressThrottle.hpp"

namespace corvane {

class OllamaModelManager {
 public:
  using Stage = OllamaModelStage;
  using Models = std::vector<OllamaInstalledModel>;
  // Makes sure the server for the endpoint answers; reports stages and completes on the main
  // queue.
  using PrepareRuntime = std::function<void(
      const std::string& endpoint, OllamaRuntime::StageHandler onStage,
      std::function<void(OllamaRuntime::Outcome)> completion, CancellationToken token)>;
  using ReadyHandler = std::function<void(const std::string& model, const std::string& endpoint)>;

  // What observers see.
  struct State {
    // Installed models of the endpoint last listed: no empty names, sorted by name.
    Models models;
    bool isRefreshing = false;
    // The latest refresh failed.
    bool catalogUnavailable = false;
    // Trimmed name of the model being made ready; set means busy.
    std::optional<std::string> activeModel;
    // Keeps its last value after an operation ends.
    Stage stage = Stage::preparing;
    // Download fraction 0 to 1; none while unknown.
    std::optional<double> progress;
    std::optional<OllamaModelFailure> failure;
    std::optional<std::string> failedModel;
    // Installed name of the model the latest successful selection handed over.
    std::optional<std::string> selectedModel;

    bool operator==(const State&) const = default;
  };

  struct Settings {
    // Absent: the shared client.
    HttpClient* client = nullptr;
    // Absent: the shared runtime's ensureReady.
    PrepareRuntime prepareRuntime;
    // Its monotonic time paces progress publications.
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    // Where the kernel's tables tell whose server listens at a local endpoint.
    std::string procRoot = "/proc";
  };

  OllamaModelManager(Settings settings, MainQueue& queue);
  OllamaModelManager(const OllamaModelManager&) = delete;
  OllamaModelManager& operator=(const OllamaModelManager&) = delete;
  ~OllamaModelManager();

  [[nodiscard]] static OllamaModelManager& shared();

  [[nodiscard]] const State& state() const { return state_; }
  // Emitted on the main queue after every published change.
  Signal<> changed;

  // Reloads the installed models for `endpoint`; never fails (a failure shows as
  // `catalogUnavailable`). `done` runs when this refresh has ended, superseded or not.
  void refresh(const std::string& endpoint, std::function<void()> done = {});
  // The listed name of the first installed model that matches `name`.
  [[nodiscard]] std::optional<std::string> installedName(std::string_view name) const;
  // Makes the model ready and calls `onReady` with its listed name; ignored while busy. A name
  // the rules refuse fails at once with `invalidResponse`.
  void select(std::string_view name, const std::string& endpoint, ReadyHandler onReady);
  // Abandons the running selection and clears its published state.
  void cancel();

 private:
  struct Operation {
    UUID id;
    std::string model;
    std::string endpoint;
    ReadyHandler onReady;
    CancellationToken token;
  };

  // One pull stream's reading state, on the main queue.
  struct Pull {
    bool successSeen = false;
    PullProgressThrottle throttle;
    std::optional<int> refusedStatus;
    std::optional<OllamaRuntimeError> failed;
    // Read by the HTTP thread: stop taking the body.
    std::shared_ptr<std::atomic<bool>> abort = std::make_shared<std::atomic<bool>>(false);
  };
  using FetchOutcome = Expected<Models, OllamaRuntimeError>;

  void publish();
  void fetchModels(const std::string& endpoint, CancellationToken token,
                   std::function<void(FetchOutcome)> completion);
  void runOperation(const std::shared_ptr<Operation>& operation);
  void afterRuntime(const std::shared_ptr<Operation>& operation);
  void afterFirstList(const std::shared_ptr<Operation>& operation, Models models);
  void commit(const std::shared_ptr<Operation>& operation, const Models& models);
  void pull(const std::shared_ptr<Operation>& operation, std::function<void()> pulled);
  void handlePullLine(const std::shared_ptr<Operation>& operation, Pull& pull,
                      const std::string& line);
  void fail(const std::shared_ptr<Operation>& operation, const OllamaRuntimeError& error);
  void finalReset(const std::shared_ptr<Operation>& operation);
  [[nodiscard]] bool isCurrent(const std::shared_ptr<Operation>& operation) const;
  // Ends the operation with the cancellation error when it was cancelled; true then.
  bool endIfCancelled(const std::shared_ptr<Operation>& operation);

  Settings settings_;
  MainQueue& queue_;
  State state_;
  std::string catalogEndpoint_;
  UUID refreshID_;
  std::optional<UUID> operationID_;
  // Stops the running operation's work; dropped without stopping when the operation ends.
  std::optional<CancellationSource> downloadTask_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace corvane
