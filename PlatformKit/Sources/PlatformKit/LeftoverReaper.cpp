#include <cerrno>
#include <chrono>
#include <pthread.h>
#include <unistd.h>

#include <sys/wait.h>

#include <PlatformKit/LeftoverReaper.hpp>

namespace corvane {
namespace {

// A child stuck in the kernel after SIGKILL usually goes within moments; looking this often
// costs one system call per child.
constexpr auto childPoll = std::chrono::milliseconds(50);

// Reaped now, or not ours to reap (gone already, or SIGCHLD ignored).
bool reapedOrGone(pid_t child) {
  const pid_t outcome = ::waitpid(child, nullptr, WNOHANG);
  return outcome == child || (outcome < 0 && errno != EINTR);
}

}  // namespace

LeftoverReaper::~LeftoverReaper() {
  finish();
}

LeftoverReaper& LeftoverReaper::shared() {
  // A child forked without exec inherits a copy whose thread stayed behind in the parent: when
  // such a child exits, the copy is left alone (still reachable), for it cannot be joined there.
  [[maybe_unused]] static LeftoverReaper* volatile inheritedCopy = nullptr;
  struct Owned {
    pid_t owner = ::getpid();
    std::unique_ptr<LeftoverReaper> reaper = std::make_unique<LeftoverReaper>();
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() {
      if (::getpid() != owner) {
        inheritedCopy = reaper.release();
      }
    }
  };
  static Owned owned;
  return *owned.reaper;
}

void LeftoverReaper::destroy(std::shared_ptr<void> last) {
  if (!last) {
    return;
  }
  {
    std::lock_guard lock(mutex_);
    objects_.push_back(std::move(last));
    startIfIdle();
  }
  changed_.notify_all();
}

void LeftoverReaper::reap(pid_t child) {
  if (child <= 0) {
    return;
  }
  {
    std::lock_guard lock(mutex_);
    children_.push_back(child);
    startIfIdle();
  }
  changed_.notify_all();
}

void LeftoverReaper::finish() {
  std::unique_lock lock(mutex_);
  while (worker_.joinable()) {
    std::jthread worker = std::move(worker_);
    stopping_ = true;
    lock.unlock();
    // A stopped worker still destroys every object it holds before it returns.
    worker.request_stop();
    worker.join();
    lock.lock();
    stopping_ = false;
    if (!objects_.empty()) {
      startIfIdle();  // handed over while the worker stopped
    }
  }
}

std::size_t LeftoverReaper::waitingChildren() const {
  std::lock_guard lock(mutex_);
  return children_.size();
}

void LeftoverReaper::startIfIdle() {
  if (!stopping_ && !worker_.joinable()) {
    worker_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
    ::pthread_setname_np(worker_.native_handle(), "corvane.reaper");
  }
}

void LeftoverReaper::run(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    while (!objects_.empty()) {
      std::shared_ptr<void> object = std::move(objects_.front());
      objects_.pop_front();
      lock.unlock();
      object.reset();
      lock.lock();
    }
    std::erase_if(children_, reapedOrGone);
    if (stop.stop_requested()) {
      return;
    }
    if (children_.empty()) {
      changed_.wait(lock, stop, [this] { return !objects_.empty() || !children_.empty(); });
    } else {
      changed_.wait_for(lock, stop, childPoll, [this] { return !objects_.empty(); });
    }
  }
}

}  // namespace corvane
