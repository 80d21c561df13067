/*
 * Carries signals out of the handler through a pipe: forwardSignal() writes the signal number as
 * one byte, and a socket notifier on the read end has drain() emit `received` from the event loop,
 * where ordinary code may run. The atomic `signalPipe` links the handler to the object and admits
 * one at a time.
 */
#include "App/TerminationSignals.hpp"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace corvane {
namespace {

constexpr std::array<int, 3> handledSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the handler; -1 while no object is installed.
std::atomic<int> signalPipe{-1};

extern "C" void forwardSignal(int signalNumber) {
  const int savedErrno = errno;
  const int descriptor = signalPipe.load();
  if (descriptor >= 0) {
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a pending wake-up; the lost byte changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(descriptor, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  int ends[2];
  // Non-blocking, so the handler cannot hang on a full pipe and the loop in drain() ends once the
  // pipe is empty.
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    return;
  }
  readEnd_.reset(ends[0]);
  writeEnd_.reset(ends[1]);
  int expected = -1;
  // A second object stops here without a notifier, so its destructor leaves the first one's
  // handlers alone.
  if (!signalPipe.compare_exchange_strong(expected, writeEnd_.get())) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = forwardSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t index = 0; index < handledSignals.size(); ++index) {
    ::sigaction(handledSignals[index], &action, &previous_[index]);
  }
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_.get(), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::drain);
}

TerminationSignals::~TerminationSignals() {
  if (!notifier_) {
    return;
  }
  // The old handlers return before the descriptor is withdrawn and the members close the pipe.
  for (std::size_t index = 0; index < handledSignals.size(); ++index) {
    ::sigaction(handledSignals[index], &previous_[index], nullptr);
  }
  signalPipe.store(-1);
}

void TerminationSignals::drain() {
  unsigned char buffer[16];
  ssize_t count = 0;
  while ((count = ::read(readEnd_.get(), buffer, sizeof buffer)) > 0) {
    for (ssize_t index = 0; index < count; ++index) {
      Q_EMIT received(buffer[index]);
    }
  }
}

}  // namespace corvane
