// The pull of one model: the streamed answer is read line by line as it arrives, each line
// judged on the main queue, and progress published at most every 0.01 of the fraction or 0.1 s.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "Services/AI/LocalModels/LineSplitter.hpp"
#include "Services/AI/LocalModels/OllamaModelManager.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Kind = OllamaModelFailure::Kind;

// An empty line counts as blank too, as the search then finds nothing.
bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Matches parts of the text, with letter case: "verifying sha256 digest", "writing manifest" and
// also "pulling manifest" qualify. A following line with byte counts sets the stage back to
// downloading.
bool isVerification(std::string_view status) {
  return status.find("verif") != std::string_view::npos ||
         status.find("manifest") != std::string_view::npos;
}

}  // namespace

// Lines are cut on the HTTP thread and judged on the main queue, with the shared Pull record
// carrying the verdict to the last step. Failures are passed to fail here, so `pulled` runs for a
// complete pull and needs no error argument.
void OllamaModelManager::pull(const std::shared_ptr<Operation>& operation,
                              std::function<void()> pulled) {
  const auto url = OllamaEndpoint::apiURL(operation->endpoint, "pull");
  if (!url) {
    fail(operation, OllamaRuntimeError::of(url.error()));
    return;
  }
  auto state = std::make_shared<Pull>();
  auto splitter = std::make_shared<LineSplitter>();  // HTTP thread only
  const std::weak_ptr<bool> alive = alive_;
  // Runs `step` on the main queue while the manager exists.
  auto onMain = [this, alive](std::function<void()> step) {
    queue_.post([alive, step = std::move(step)] {
      if (!alive.expired()) {
        step();
      }
    });
  };
  // Each line becomes its own step on the queue, posted in the order of the stream; the judgement
  // relies on that order.
  auto handleLines = [this, onMain, operation, state](std::vector<std::string> lines) {
    for (std::string& line : lines) {
      onMain([this, operation, state, line = std::move(line)] {
        handlePullLine(operation, *state, line);
      });
    }
  };
  const nlohmann::json body = {{"model", operation->model}, {"stream", true}};
  HttpRequest request{.method = "POST",
                      .url = *url,
                      .headers = {{"Content-Type", "application/json"}},
                      .body = body.dump(),
                      .timeout = std::chrono::seconds(86'400),
                      .idleTimeout = 120s,
                      .followRedirects = true,
                      .redirectPolicy = OllamaEndpoint::isAllowedRedirect,
                      .onBodyChunk =
                          [splitter, handleLines, abort = state->abort,
                           token = operation->token](std::string_view chunk) {
                            // The lines go out before the stop test. Since abort is set later, on
                            // the main queue, further chunks can arrive after a failure;
                            // handlePullLine ignores their lines.
                            handleLines(splitter->feed(chunk));
                            return !abort->load() && !token.stop_requested();
                          },
                      .onResponseStart =
                          [onMain, state](int status) {
                            if (status >= 200 && status <= 299) {
                              return true;
                            }
                            // Posted ahead of the closing step below, which can then report the
                            // status even if the refused answer comes back as a transport error.
                            onMain([state, status] { state->refusedStatus = status; });
                            return false;
                          }};
  HttpClient& client = settings_.client != nullptr ? *settings_.client : HttpClient::shared();
  client.send(
      std::move(request),
      [this, onMain, handleLines, splitter, operation, state,
       pulled = std::move(pulled)](Result<HttpResponse> response) mutable {
        // The remainder is judged only after a successful answer. That of a broken transfer may be
        // half a JSON object, and would turn a transport error into invalidResponse.
        if (response && response->isSuccess()) {
          handleLines(splitter->finish());
        }
        onMain([this, operation, state, pulled = std::move(pulled),
                response = std::move(response)] {
          // The order of these tests matters: a bad line stops the transfer itself, so its
          // recorded cause must be looked at before the error that the stop produces.
          if (state->failed) {
            fail(operation, *state->failed);
          } else if (state->refusedStatus) {
            fail(operation,
                 OllamaRuntimeError::of(OllamaModelFailure::http(*state->refusedStatus)));
          } else if (!response) {
            fail(operation, operation->token.stop_requested()
                                ? OllamaRuntimeError::cancelled()
                                : OllamaRuntimeError::of(response.error()));
          } else if (!response->isSuccess()) {
            fail(operation, OllamaRuntimeError::of(OllamaModelFailure::http(response->statusCode)));
          } else if (endIfCancelled(operation)) {
          } else if (!state->successSeen) {
            // The answer ended normally but no line said "success", so the pull does not count as
            // complete.
            fail(operation, OllamaRuntimeError::of(Kind::interrupted));
          } else {
            pulled();
          }
        });
      },
      operation->token);
}

void OllamaModelManager::handlePullLine(const std::shared_ptr<Operation>& operation, Pull& pull,
                                        const std::string& line) {
  const auto stop = [&pull](OllamaRuntimeError error) {
    pull.failed = std::move(error);
    pull.abort->store(true);
  };
  // The first failure stands; lines already queued behind it are skipped.
  if (pull.failed) {
    return;
  }
  if (operation->token.stop_requested() || !isCurrent(operation)) {
    stop(OllamaRuntimeError::cancelled());
    return;
  }
  if (isBlank(line)) {
    return;
  }
  const std::optional<OllamaPullUpdate> update = OllamaEndpoint::decodeUpdate(line);
  if (!update) {
    stop(OllamaRuntimeError::of(Kind::invalidResponse));
    return;
  }
  // The server's wording is dropped; an empty error text does not count as one.
  if (update->error && !update->error->empty()) {
    stop(OllamaRuntimeError::of(Kind::interrupted));
    return;
  }
  // No return here: a success line without byte counts ends at the test for totals below.
  if (update->status == "success") {
    pull.successSeen = true;
  }
  if (update->status && isVerification(*update->status)) {
    state_.stage = Stage::verifying;
    state_.progress.reset();
    pull.throttle.reset();
    publish();
    return;
  }
  // A total below 1 would divide by zero or give a meaningless share, so such lines leave stage
  // and progress alone.
  if (!update->total || *update->total < 1 || !update->completed) {
    return;
  }
  state_.stage = Stage::downloading;
  // 50 of 200 bytes gives 0.25; 210 of 200 would give 1.05 and is held at 1.0, a negative count at
  // 0.0.
  const double fraction = std::clamp(
      static_cast<double>(*update->completed) / static_cast<double>(*update->total), 0.0, 1.0);
  if (pull.throttle.admit(fraction, settings_.clock->monotonicNow())) {
    state_.progress = fraction;
  }
  publish();
}

}  // namespace corvane
