// Keeps a local model server answering at the configured local endpoint: probes it, finds the
// server program on the machine or has the installer provide it, starts it for the endpoint's
// address, waits until it answers, and at quit asks every server it started to stop. A server
// that already answered (one the user started) is used and never stopped, but one on a loopback
// port is used only when the socket listening there is the user's own or root's: another account
// may have bound the port first. Everything runs on the main queue; only probes and the
// installer's archive step work elsewhere.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/ChildProcess.hpp>
#include <PlatformKit/Expected.hpp>
#include <PlatformKit/HttpClient.hpp>
#include <PlatformKit/MainQueue.hpp>

#include "Services/AI/LocalModels/OllamaModelFailure.hpp"
#include "Services/AI/LocalModels/OllamaRuntimeInstaller.hpp"

namespace corvane {

class OllamaRuntime {
 public:
  using Outcome = Expected<void, OllamaRuntimeError>;
  using StageHandler = std::function<void(OllamaModelStage)>;
  using Installer =
      std::function<void(std::function<void(OllamaRuntimeInstaller::Outcome)>, CancellationToken)>;

  struct Settings {
    // Tried in this order; the first regular executable file wins.
    std::vector<std::string> candidates = {
        "/opt/homebrew/bin/ollama",
        "/usr/local/bin/ollama",
        "/Applications/Ollama.app/Contents/Resources/ollama",
        "/usr/bin/ollama",
    };
    // Provides an executable when no candidate exists.
    Installer installRuntime;
    // Absent: the shared client.
    HttpClient* client = nullptr;
    std::chrono::milliseconds probeTimeout{2000};
    std::chrono::milliseconds probeInterval{500};
    int maximumProbes = 40;
  };

  static constexpr int serverPort = 11434;

  // `queue` carries every step and must outlive the runtime.
  OllamaRuntime(Settings settings, MainQueue& queue);
  OllamaRuntime(const OllamaRuntime&) = delete;
  OllamaRuntime& operator=(const OllamaRuntime&) = delete;

  // The application's runtime, with the pinned installer on the shared main queue.
  [[nodiscard]] static OllamaRuntime& shared();

  // Completes (on the main queue) once the endpoint's tags URL answers 200 without a redirect:
  // at once when it already does; else only the plain default local endpoint
  // (http, port 11434 given, no base path) gets a server started. Reports `runtimeDownload`
  // before installing and `starting` before starting or awaiting a server. Fails with
  // `endpoint`, `unavailable`, `runtimeStart`, the installer's error, or cancellation; with
  // `foreignServer` when the server answering on a loopback port belongs to another account.
  void ensureReady(const std::string& endpoint, StageHandler onStage,
                   std::function<void(Outcome)> completion, CancellationToken token = {});

  // Asks every server this runtime started and that still runs to stop (SIGTERM), without
  // waiting, and forgets them all. Never kills or waits.
  void shutdown();

  // The server address for a URL host: "[host]:11434" for an IPv6 host, "host:11434" otherwise.
  [[nodiscard]] static std::string serverAddress(std::string_view host);

 private:
  struct Operation;

  void probe(const std::string& url, const CancellationToken& token,
             std::function<void(bool)> answer);
  // Ends `operation` now that its URL answered: successfully when the server may be trusted.
  static void finishAnswered(Operation& operation);
  void startServer(const std::shared_ptr<Operation>& operation, const std::string& executable);
  void awaitServer(const std::shared_ptr<Operation>& operation, int probesLeft);

  Settings settings_;
  MainQueue& queue_;
  // Server address -> the server started for it; main queue only.
  std::map<std::string, ChildProcess> daemons_;
  // Lets late callbacks find out that the runtime is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace corvane
