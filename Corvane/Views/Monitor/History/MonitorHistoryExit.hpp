// A confirmed quit from the history tab, carried out on the main queue: it leases the
// application bundle (else the executable), has the recorder send the quit and record the
// action, holds the lease while the recorder still observes the outcome (65 seconds), and then
// releases it. It keeps itself alive until it ends and releases a lease still held when it goes,
// so the lease ends even when the tab that started it is gone or the queue drops the wait.
// Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <MonitorKit/History/MonitorHistoryRecorder.hpp>
#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane {

class MonitorHistoryExit : public std::enable_shared_from_this<MonitorHistoryExit> {
 public:
  static constexpr Clock::Duration observationHold = std::chrono::seconds(65);

  struct Environment {
    std::weak_ptr<MonitorHistoryRecorder> recorder;
    ResourceMutationCoordinator* coordinator = nullptr;
    MainQueue* mainQueue = nullptr;
  };
  // Runs once on the main queue when the exit ends; `leaseRefused` when nothing was sent because
  // another operation holds the paths.
  using Finished = std::function<void(bool leaseRefused)>;

  // Posts the exit of `target`, recorded against `eventID`, to the environment's main queue.
  static void start(Environment environment, UUID eventID, MonitoredProcessIdentity target,
                    Finished finished);

  MonitorHistoryExit(Environment environment, UUID eventID, MonitoredProcessIdentity target,
                     Finished finished);
  MonitorHistoryExit(const MonitorHistoryExit&) = delete;
  MonitorHistoryExit& operator=(const MonitorHistoryExit&) = delete;
  ~MonitorHistoryExit();

 private:
  void run();
  void finish(bool leaseRefused);

  Environment environment_;
  UUID eventID_;
  MonitoredProcessIdentity target_;
  Finished finished_;
  std::optional<UUID> lease_;
};

}  // namespace corvane
