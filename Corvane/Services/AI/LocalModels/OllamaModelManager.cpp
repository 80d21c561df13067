/*
 * Lists a local server's models and carries one selection at a time from a typed name to a ready
 * model. A selection is a chain of callbacks that hand on one shared Operation: prepare the
 * runtime, list, pull if the model is absent, list again, commit. Failures go through fail, and
 * both fail and commit close with finalReset. A refresh runs beside this under its own id. The
 * callbacks here that use the manager test a weak reference to alive_ first.
 */
#include "Services/AI/LocalModels/OllamaModelManager.hpp"

#include <algorithm>
#include <atomic>

#include <nlohmann/json.hpp>

#include <PlatformKit/Text.hpp>

#include "Services/AI/LocalServerOwner.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Kind = OllamaModelFailure::Kind;

// One day, 24 x 3,600 s; a list request that stalls is ended by its idle limit of 5 s long before
// this.
constexpr auto wholeTransferLimit = std::chrono::seconds(86'400);

// A stopped token outranks the reported error, because a transfer broken off by its caller may
// also end with one and must not be shown as a failure.
OllamaRuntimeError transportError(const PlatformError& error, const CancellationToken& token) {
  return token.stop_requested() ? OllamaRuntimeError::cancelled() : OllamaRuntimeError::of(error);
}

}  // namespace

OllamaModelManager::OllamaModelManager(Settings settings, MainQueue& queue)
    : settings_(std::move(settings)), queue_(queue) {
  // Filled in once here, so runOperation can call prepareRuntime without testing it.
  if (!settings_.prepareRuntime) {
    settings_.prepareRuntime = [](const std::string& endpoint, OllamaRuntime::StageHandler onStage,
                                  std::function<void(OllamaRuntime::Outcome)> completion,
                                  CancellationToken token) {
      OllamaRuntime::shared().ensureReady(endpoint, std::move(onStage), std::move(completion),
                                          std::move(token));
    };
  }
}

OllamaModelManager::~OllamaModelManager() {
  if (downloadTask_) {
    downloadTask_->request_stop();
  }
}

OllamaModelManager& OllamaModelManager::shared() {
  static OllamaModelManager manager(Settings{}, MainQueue::shared());
  return manager;
}

void OllamaModelManager::publish() {
  changed.emit();
}

// With "llama3" asked for and "llama3:latest" listed, the result is "llama3:latest", the server's
// own spelling.
std::optional<std::string> OllamaModelManager::installedName(std::string_view name) const {
  for (const OllamaInstalledModel& model : state_.models) {
    if (OllamaEndpoint::matches(model.name, name)) {
      return model.name;
    }
  }
  return std::nullopt;
}

// The completion runs before this returns when the endpoint or the owner of its port is refused;
// otherwise it is posted to the queue after the answer. Callers must cope with both orders.
void OllamaModelManager::fetchModels(const std::string& endpoint, CancellationToken token,
                                     std::function<void(FetchOutcome)> completion) {
  const auto url = OllamaEndpoint::apiURL(endpoint, "tags");
  if (!url) {
    completion(Unexpected(OllamaRuntimeError::of(url.error())));
    return;
  }
  // Another account's server on a local port is not asked either, so its list is never shown;
  // nor is one whose owner cannot be told.
  switch (LocalServerOwner::of(*url, settings_.procRoot)) {
    case LocalServerOwner::Verdict::foreign:
      completion(Unexpected(OllamaRuntimeError::of(Kind::foreignServer)));
      return;
    case LocalServerOwner::Verdict::unknown:
      completion(Unexpected(OllamaRuntimeError::of(Kind::unavailable)));
      return;
    case LocalServerOwner::Verdict::notLoopback:
    case LocalServerOwner::Verdict::own:
    case LocalServerOwner::Verdict::vacant:
      break;
  }
  HttpClient& client = settings_.client != nullptr ? *settings_.client : HttpClient::shared();
  client.send(
      HttpRequest{.url = *url,
                  .timeout = wholeTransferLimit,
                  .idleTimeout = 5s,
                  .followRedirects = true,
                  .redirectPolicy = OllamaEndpoint::isAllowedRedirect},
      [&queue = queue_, token,
       completion = std::move(completion)](Result<HttpResponse> response) mutable {
        // Decoding and sorting happen in the client's callback, which captures the queue and the
        // token but not the manager. It therefore needs no alive_ test; the completion makes its
        // own on the queue.
        FetchOutcome outcome = [&]() -> FetchOutcome {
          if (!response) {
            return Unexpected(transportError(response.error(), token));
          }
          if (!response->isSuccess()) {
            return Unexpected(
                OllamaRuntimeError::of(OllamaModelFailure::http(response->statusCode)));
          }
          auto models = OllamaEndpoint::decodeTags(response->body);
          if (!models) {
            return Unexpected(OllamaRuntimeError::of(
                PlatformError{"json", 1, "the model list cannot be decoded", nullptr}));
          }
          std::erase_if(*models,
                        [](const OllamaInstalledModel& model) { return model.name.empty(); });
          // Names that compare as equal keep the order in which the server listed them.
          std::stable_sort(models->begin(), models->end(), [](const auto& left, const auto& right) {
            return Text::localizedStandardCompare(left.name, right.name) < 0;
          });
          return std::move(*models);
        }();
        queue.post([completion = std::move(completion), outcome = std::move(outcome)]() mutable {
          completion(std::move(outcome));
        });
      },
      std::move(token));
}

void OllamaModelManager::refresh(const std::string& endpoint, std::function<void()> done) {
  const UUID id;
  refreshID_ = id;
  // The list, the selection and the failure belong to the former endpoint, so they go before the
  // new answer arrives. For an unchanged endpoint they stay visible while it reloads.
  if (catalogEndpoint_ != endpoint) {
    state_.models.clear();
    catalogEndpoint_ = endpoint;
    state_.selectedModel.reset();
    state_.failure.reset();
  }
  state_.isRefreshing = true;
  publish();
  // The empty token means nothing here stops this request. A newer refresh just replaces
  // refreshID_, and the older result is then ignored.
  fetchModels(endpoint, {},
              [this, alive = std::weak_ptr<bool>(alive_), id,
               done = std::move(done)](FetchOutcome outcome) {
                if (!alive.expired() && refreshID_ == id) {
                  if (outcome) {
                    state_.models = std::move(*outcome);
                    state_.catalogUnavailable = false;
                  } else {
                    // The models listed earlier stay in place; only the flag tells that they could
                    // not be reloaded.
                    state_.catalogUnavailable = true;
                    // The sheet says why this server is not used.
                    if (outcome.error().is(Kind::foreignServer)) {
                      state_.failure = outcome.error().failure;
                    }
                  }
                  state_.isRefreshing = false;
                  publish();
                }
                // Outside the test above, so a caller waiting on an older refresh, or on a manager
                // that is gone, still hears that it ended.
                if (done) {
                  done();
                }
              });
}

void OllamaModelManager::select(std::string_view name, const std::string& endpoint,
                                ReadyHandler onReady) {
  const std::string model = Text::trimmingWhitespaceAndNewlines(name);
  // Tested before the name is checked, so a refused name given while busy does not disturb the
  // running operation's state.
  if (state_.activeModel) {
    return;
  }
  if (!OllamaEndpoint::validModelName(model)) {
    state_.failure = OllamaModelFailure::of(Kind::invalidResponse);
    state_.failedModel = model;
    publish();
    return;
  }
  auto operation = std::make_shared<Operation>();
  operationID_ = operation->id;
  state_.activeModel = model;
  state_.failure.reset();
  state_.failedModel.reset();
  state_.progress.reset();
  state_.stage = Stage::preparing;
  // The handle it replaces is dropped without stopping it.
  downloadTask_.emplace();
  operation->model = model;
  operation->endpoint = endpoint;
  operation->onReady = std::move(onReady);
  operation->token = downloadTask_->get_token();
  publish();
  // Posted rather than called, so select returns with the preparing stage published before a
  // failure or a result of this operation can follow.
  queue_.post([this, alive = std::weak_ptr<bool>(alive_), operation] {
    if (!alive.expired()) {
      runOperation(operation);
    }
  });
}

// An empty operationID_ equals no id, so after cancel or finalReset no operation is current.
bool OllamaModelManager::isCurrent(const std::shared_ptr<Operation>& operation) const {
  return operationID_ == operation->id;
}

bool OllamaModelManager::endIfCancelled(const std::shared_ptr<Operation>& operation) {
  if (!operation->token.stop_requested()) {
    return false;
  }
  fail(operation, OllamaRuntimeError::cancelled());
  return true;
}

// The endpoint is checked first, so an unusable one fails without a server being probed or
// started.
void OllamaModelManager::runOperation(const std::shared_ptr<Operation>& operation) {
  if (const auto url = OllamaEndpoint::apiURL(operation->endpoint, "tags"); !url) {
    fail(operation, OllamaRuntimeError::of(url.error()));
    return;
  }
  const std::weak_ptr<bool> alive = alive_;
  settings_.prepareRuntime(
      operation->endpoint,
      [this, alive, operation](Stage stage) {
        if (!alive.expired() && isCurrent(operation)) {
          state_.stage = stage;
          publish();
        }
      },
      [this, alive, operation](OllamaRuntime::Outcome ready) {
        if (alive.expired()) {
          return;
        }
        if (!ready) {
          fail(operation, ready.error());
          return;
        }
        afterRuntime(operation);
      },
      operation->token);
}

void OllamaModelManager::afterRuntime(const std::shared_ptr<Operation>& operation) {
  if (endIfCancelled(operation)) {
    return;
  }
  fetchModels(operation->endpoint, operation->token,
              [this, alive = std::weak_ptr<bool>(alive_), operation](FetchOutcome listed) {
                if (alive.expired()) {
                  return;
                }
                if (!listed) {
                  fail(operation, listed.error());
                } else if (!isCurrent(operation)) {
                  // Changes nothing for an operation that is no longer current; the late list is
                  // simply dropped.
                  finalReset(operation);
                } else {
                  afterFirstList(operation, std::move(*listed));
                }
              });
}

// Expects a current operation, which afterRuntime has just checked; that is why the stage is set
// here without another test.
void OllamaModelManager::afterFirstList(const std::shared_ptr<Operation>& operation,
                                        Models models) {
  const bool installed =
      std::any_of(models.begin(), models.end(), [&operation](const OllamaInstalledModel& entry) {
        return OllamaEndpoint::matches(entry.name, operation->model);
      });
  if (installed) {
    commit(operation, models);
    return;
  }
  state_.stage = Stage::downloading;
  publish();
  // The model is listed again after the pull, since commit needs the server's own name for it and
  // proof that it is installed. The token test also covers an abandoned operation, because cancel
  // stops the token when it drops the id.
  pull(operation, [this, alive = std::weak_ptr<bool>(alive_), operation] {
    if (alive.expired() || endIfCancelled(operation)) {
      return;
    }
    state_.stage = Stage::verifying;
    publish();
    fetchModels(operation->endpoint, operation->token,
                [this, alive, operation](FetchOutcome listed) {
                  if (alive.expired()) {
                    return;
                  }
                  if (!listed) {
                    fail(operation, listed.error());
                  } else {
                    commit(operation, *listed);
                  }
                });
  });
}

// Reached with the first list when the model was already there, or with the second one after a
// pull. Nothing is published as selected until the list has been found to contain the model.
void OllamaModelManager::commit(const std::shared_ptr<Operation>& operation, const Models& models) {
  if (endIfCancelled(operation)) {
    return;
  }
  if (!isCurrent(operation)) {
    finalReset(operation);
    return;
  }
  const auto entry =
      std::find_if(models.begin(), models.end(), [&operation](const OllamaInstalledModel& model) {
        return OllamaEndpoint::matches(model.name, operation->model);
      });
  if (entry == models.end()) {
    fail(operation, OllamaRuntimeError::of(Kind::modelMissing));
    return;
  }
  const std::string name = entry->name;
  // A fresh id makes a refresh still under way out of date, so its older list cannot replace this
  // one. That refresh will then not clear isRefreshing, which is why it is cleared here.
  refreshID_ = UUID();
  state_.isRefreshing = false;
  state_.models = models;
  // Recorded with the list, so a later refresh of the same endpoint keeps the models and the
  // selection.
  catalogEndpoint_ = operation->endpoint;
  state_.catalogUnavailable = false;
  state_.selectedModel = name;
  publish();
  // activeModel is still set during this call, so a select made from inside the handler is ignored
  // as busy.
  if (operation->onReady) {
    operation->onReady(name, operation->endpoint);
  }
  finalReset(operation);
}

// A cancellation leaves no failure behind. A system error carries only a default failure record,
// so it is shown as unavailable; one of the runtime's own refusals is shown as it is.
void OllamaModelManager::fail(const std::shared_ptr<Operation>& operation,
                              const OllamaRuntimeError& error) {
  if (isCurrent(operation) && !error.isCancelled()) {
    state_.failure = error.kind == OllamaRuntimeError::Kind::failure
                         ? error.failure
                         : OllamaModelFailure::of(Kind::unavailable);
    state_.failedModel = operation->model;
    publish();
  }
  finalReset(operation);
}

// Safe to reach twice: the first call clears operationID_, so a second one for the same operation
// returns at the test.
void OllamaModelManager::finalReset(const std::shared_ptr<Operation>& operation) {
  if (!isCurrent(operation)) {
    return;
  }
  state_.activeModel.reset();
  downloadTask_.reset();
  operationID_.reset();
  state_.progress.reset();
  publish();
}

void OllamaModelManager::cancel() {
  // The id goes before the stop request, so callbacks set off by stopping find their operation out
  // of date and cannot publish a failure over the cleared state. The models and selectedModel are
  // kept.
  operationID_.reset();
  if (downloadTask_) {
    downloadTask_->request_stop();
    downloadTask_.reset();
  }
  state_.activeModel.reset();
  state_.progress.reset();
  state_.failure.reset();
  state_.failedModel.reset();
  publish();
}

}  // namespace corvane
