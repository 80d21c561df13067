/*
 * Runs one quit as a chain of steps on the main queue, each of which ends in finish(). Ownership
 * travels with the queued closures, so the object must be held by a shared pointer, as start()
 * arranges.
 */
#include "Views/Monitor/History/MonitorHistoryExit.hpp"

#include "Views/Monitor/History/MonitorHistoryPaneState.hpp"

namespace corvane {

void MonitorHistoryExit::start(Environment environment, UUID eventID,
                               MonitoredProcessIdentity target, Finished finished) {
  // Read before the environment is moved from on the next line.
  MainQueue* queue = environment.mainQueue;
  auto exit = std::make_shared<MonitorHistoryExit>(std::move(environment), eventID,
                                                   std::move(target), std::move(finished));
  queue->post([exit] { exit->run(); });
}

MonitorHistoryExit::MonitorHistoryExit(Environment environment, UUID eventID,
                                       MonitoredProcessIdentity target, Finished finished)
    : environment_(std::move(environment)),
      eventID_(eventID),
      target_(std::move(target)),
      finished_(std::move(finished)) {}

MonitorHistoryExit::~MonitorHistoryExit() {
  if (lease_) {
    environment_.coordinator->release(*lease_);
  }
}

void MonitorHistoryExit::run() {
  lease_ = environment_.coordinator->acquire(MonitorHistoryRules::exitLeasePaths(target_));
  if (!lease_) {
    finish(true);
    return;
  }
  const std::shared_ptr<MonitorHistoryRecorder> recorder = environment_.recorder.lock();
  // The recorder is held weakly. If it is gone, nothing is recorded and the lease is given back at
  // once.
  if (recorder) {
    recorder->recordAction(eventID_, target_, false);
  }
  if (recorder && MonitorHistoryRules::exitHoldsLease(recorder->archive())) {
    // The closure's shared pointer keeps this object, and with it the lease, alive through the
    // wait.
    environment_.mainQueue->postAfter(observationHold,
                                      [self = shared_from_this()] { self->finish(false); });
    return;
  }
  finish(false);
}

void MonitorHistoryExit::finish(bool leaseRefused) {
  if (lease_) {
    environment_.coordinator->release(*lease_);
    // Without the reset the destructor would release the same lease a second time.
    lease_.reset();
  }
  if (finished_) {
    finished_(leaseRefused);
  }
}

}  // namespace corvane
