/*
 * Makes sure a server answers at a local endpoint, starting one if needed. ensureReady probes the
 * address first; without an answer it takes an installed executable or has one installed,
 * startServer launches it, and awaitServer probes until it answers or the tries run out. An answer
 * counts only after finishAnswered has checked who owns the listening socket. The servers started
 * here are kept in daemons_ by address, so later calls reuse them until shutdown lets them go.
 */
#include "Services/AI/LocalModels/OllamaRuntime.hpp"

#include <fcntl.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/ParsedURL.hpp>
#include <PlatformKit/UniqueFd.hpp>

#include "Services/AI/LocalModels/OllamaEndpoint.hpp"
#include "Services/AI/LocalServerOwner.hpp"

namespace corvane {
namespace {

using Kind = OllamaModelFailure::Kind;

}  // namespace

// One ensureReady call, shared by the callbacks it passes through, which keep it alive until the
// last of them is gone.
struct OllamaRuntime::Operation {
  std::string url;
  // Empty until ensureReady has accepted the URL for a start; startServer builds the listening
  // address from it.
  std::string host;
  StageHandler onStage;
  std::function<void(Outcome)> completion;
  CancellationToken token;

  void stage(OllamaModelStage value) const {
    if (onStage) {
      onStage(value);
    }
  }
  void finish(Outcome outcome) {
    // The completion is taken out before it is called, so a second finish does nothing and the
    // caller is told at most once.
    if (auto done = std::exchange(completion, nullptr)) {
      done(std::move(outcome));
    }
  }
  // Ends the operation with the cancellation error when its caller cancelled it.
  bool endIfCancelled() {
    if (!token.stop_requested()) {
      return false;
    }
    finish(Unexpected(OllamaRuntimeError::cancelled()));
    return true;
  }
};

OllamaRuntime::OllamaRuntime(Settings settings, MainQueue& queue)
    : settings_(std::move(settings)), queue_(queue) {}

OllamaRuntime& OllamaRuntime::shared() {
  static OllamaRuntime runtime(
      Settings{.installRuntime =
                   [](std::function<void(OllamaRuntimeInstaller::Outcome)> completion,
                      CancellationToken token) {
                     // Created at the first installation, not together with the runtime, so its
                     // settings are not built while an installed executable or a running server is
                     // enough.
                     static OllamaRuntimeInstaller installer(
                         OllamaRuntimeInstaller::pinnedSettings(PlatformContext::shared()),
                         MainQueue::shared());
                     installer.installRuntime(std::move(completion), std::move(token));
                   }},
      MainQueue::shared());
  return runtime;
}

std::string OllamaRuntime::serverAddress(std::string_view host) {
  const bool bracketed = host.starts_with('[');
  const std::string shown = host.find(':') != std::string_view::npos && !bracketed
                                ? "[" + std::string(host) + "]"
                                : std::string(host);
  return shown + ":" + std::to_string(serverPort);
}

// The answer is posted to the queue and does not depend on the runtime still existing, so callers
// test alive_ themselves. A transport error, a stopped request and a wrong status all come out as
// false.
void OllamaRuntime::probe(const std::string& url, const CancellationToken& token,
                          std::function<void(bool)> answer) {
  HttpClient& client = settings_.client != nullptr ? *settings_.client : HttpClient::shared();
  client.send(
      HttpRequest{.url = url, .timeout = settings_.probeTimeout},
      [&queue = queue_, url, answer = std::move(answer)](Result<HttpResponse> response) mutable {
        // Only that very URL answering 200 counts; redirects are never followed.
        const bool ready = response && response->statusCode == 200 && response->url == url;
        queue.post([answer = std::move(answer), ready] { answer(ready); });
      },
      token);
}

void OllamaRuntime::finishAnswered(Operation& operation) {
  // Answering alone is not enough, since another account's process could hold the port. Both the
  // first probe and the wait after a start end here, so a server just launched is checked as well.
  switch (LocalServerOwner::of(operation.url)) {
    case LocalServerOwner::Verdict::notLoopback:
    case LocalServerOwner::Verdict::own:
      operation.finish({});
      return;
    case LocalServerOwner::Verdict::foreign:
      operation.finish(Unexpected(OllamaRuntimeError::of(Kind::foreignServer)));
      return;
    case LocalServerOwner::Verdict::vacant:
    case LocalServerOwner::Verdict::unknown:
      // It answered, yet no socket listens there that the kernel can name: not vouched for.
      operation.finish(Unexpected(OllamaRuntimeError::of(Kind::unavailable)));
      return;
  }
}

void OllamaRuntime::ensureReady(const std::string& endpoint, StageHandler onStage,
                                std::function<void(Outcome)> completion, CancellationToken token) {
  auto url = OllamaEndpoint::apiURL(endpoint, "tags");
  if (!url) {
    // Called before ensureReady returns; the outcomes below come later, after a probe.
    completion(Unexpected(OllamaRuntimeError::of(url.error())));
    return;
  }
  auto operation = std::make_shared<Operation>(
      Operation{*url, {}, std::move(onStage), std::move(completion), std::move(token)});
  probe(operation->url, operation->token,
        [this, alive = std::weak_ptr<bool>(alive_), operation](bool ready) {
          // Looked at before the token, so a server that answered is reported as such even if the
          // caller has cancelled meanwhile. OllamaModelManager tests its token again in
          // afterRuntime.
          if (ready) {
            finishAnswered(*operation);
            return;
          }
          if (alive.expired() || operation->endIfCancelled()) {
            return;
          }
          // A port another account holds, even without answering, is never served by us.
          if (LocalServerOwner::of(operation->url) == LocalServerOwner::Verdict::foreign) {
            operation->finish(Unexpected(OllamaRuntimeError::of(Kind::foreignServer)));
            return;
          }
          const std::optional<ParsedURL> parsed = ParsedURL::parse(operation->url);
          // A server can be started only for plain http on serverPort with no path of its own. A
          // base path "/v1" becomes "/api/tags" and passes; "/x/v1" becomes "/x/api/tags" and ends
          // as unavailable.
          if (!parsed || parsed->scheme != "http" || parsed->port != std::to_string(serverPort) ||
              parsed->path != "/api/tags") {
            operation->finish(Unexpected(OllamaRuntimeError::of(Kind::unavailable)));
            return;
          }
          operation->host = parsed->host;
          // The first executable in list order wins, and nothing is downloaded then.
          for (const std::string& candidate : settings_.candidates) {
            if (FileSystem::isExecutableFile(candidate)) {
              startServer(operation, candidate);
              return;
            }
          }
          operation->stage(OllamaModelStage::runtimeDownload);
          if (!settings_.installRuntime) {
            operation->finish(Unexpected(OllamaRuntimeError::of(Kind::runtimeDownload)));
            return;
          }
          settings_.installRuntime(
              [this, alive, operation](OllamaRuntimeInstaller::Outcome installed) {
                if (!installed) {
                  // The installer's own error reaches the caller unchanged, so a checksum failure
                  // keeps its own text.
                  operation->finish(Unexpected(installed.error()));
                } else if (!alive.expired()) {
                  startServer(operation, *installed);
                }
              },
              operation->token);
        });
}

void OllamaRuntime::startServer(const std::shared_ptr<Operation>& operation,
                                const std::string& executable) {
  if (operation->endIfCancelled()) {
    return;
  }
  operation->stage(OllamaModelStage::starting);
  const std::string address = serverAddress(operation->host);
  // Checked and started without giving up the main queue, so one address never gets two.
  const auto registered = daemons_.find(address);
  // A running child is reused whatever executable was passed in, so a second call during startup
  // just waits for the same server.
  if (registered == daemons_.end() || !registered->second.isRunning()) {
    const std::vector<std::string> command = {executable, "serve"};
    // OLLAMA_HOST has the server listen at the very address that the probes ask.
    const std::optional<std::map<std::string, std::string>> environment =
        ChildProcess::currentEnvironment(
            {{"OLLAMA_HOST", address}, {"OLLAMA_MODELS", std::nullopt}});
    const std::optional<std::string> inheritedFolder;
    // One descriptor serves both output streams; this process's copy is closed at the end of the
    // block.
    const UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    auto child = ChildProcess::spawn({.command = command,
                                      .environment = environment,
                                      .currentDirectory = inheritedFolder,
                                      .outputDescriptor = null.get(),
                                      .errorDescriptor = null.get(),
                                      .inheritStandardInput = true,
                                      .newProcessGroup = false});
    if (!null || !child) {
      operation->finish(Unexpected(OllamaRuntimeError::of(Kind::runtimeStart)));
      return;
    }
    // A replaced entry has ended; dropping it reaps it.
    daemons_.erase(address);
    // Registered before it answers, so calls made while it starts up find it.
    daemons_.emplace(address, std::move(*child));
  }
  awaitServer(operation, settings_.maximumProbes);
}

// Each round probes once, waits probeInterval and counts down. Starting from 3, it probes at 3, 2
// and 1 and fails at 0, so the last interval passes before the failure is reported. Cancellation
// is tested at the start of each round.
void OllamaRuntime::awaitServer(const std::shared_ptr<Operation>& operation, int probesLeft) {
  if (operation->endIfCancelled()) {
    return;
  }
  if (probesLeft <= 0) {
    // The server keeps running and stays registered; a later call only waits again.
    operation->finish(Unexpected(OllamaRuntimeError::of(Kind::runtimeStart)));
    return;
  }
  probe(operation->url, operation->token,
        [this, alive = std::weak_ptr<bool>(alive_), operation, probesLeft](bool ready) {
          if (ready) {
            finishAnswered(*operation);
            return;
          }
          if (alive.expired()) {
            return;
          }
          queue_.postAfter(settings_.probeInterval, [this, alive, operation, probesLeft] {
            if (!alive.expired()) {
              awaitServer(operation, probesLeft - 1);
            }
          });
        });
}

// Affects the servers launched here; one that was already answering at the first probe was not
// entered in daemons_ by that call and keeps running.
void OllamaRuntime::shutdown() {
  for (auto& [address, child] : daemons_) {
    if (child.isRunning()) {
      child.terminate();
    }
    // Neither killed nor waited for: it ends on its own after the request.
    child.release();
  }
  // With the map empty, a later ensureReady that gets no answer launches a new server.
  daemons_.clear();
}

}  // namespace corvane
