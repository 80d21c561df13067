// Shared pieces of the sampler tests: virtual time for the engine, a recorder of publications
// and a fixture tree laid out like /proc and /sys.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Sampling/Sampler.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/TimerQueue.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

// A ManualClock with a hand-driven timer queue on it.
struct VirtualTime {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<TimerQueue> timers =
      std::make_shared<TimerQueue>(clock, TimerQueue::Drive::manual);

  [[nodiscard]] SamplerEnvironment environment() const { return {clock, timers}; }

  // Moves time on, fires the due timers and waits until `sampler` has read.
  void advance(Clock::Duration step, SamplerCore& sampler) const {
    clock->advance(step);
    timers->fireDue();
    sampler.waitUntilIdle();
  }
};

// Collects what a sampler publishes; its callback() goes to the sampler's constructor.
template <typename T>
class PublicationRecorder {
 public:
  [[nodiscard]] std::function<void(const std::optional<T>&)> callback() {
    return [this](const std::optional<T>& value) {
      std::lock_guard lock(mutex_);
      values_.push_back(value);
    };
  }
  [[nodiscard]] std::vector<std::optional<T>> values() const {
    std::lock_guard lock(mutex_);
    return values_;
  }
  [[nodiscard]] std::optional<T> last() const {
    std::lock_guard lock(mutex_);
    return values_.empty() ? std::nullopt : values_.back();
  }
  [[nodiscard]] std::size_t count() const {
    std::lock_guard lock(mutex_);
    return values_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::optional<T>> values_;
};

// A temporary folder with proc/, sys/, etc/ and run/ below it.
class KernelTree {
 public:
  [[nodiscard]] SystemRoots roots() const { return SystemRoots::under(folder_.path()); }

  void writeProc(std::string_view relative, std::string_view content) const {
    folder_.writeFile("proc/" + std::string(relative), content);
  }
  void writeSys(std::string_view relative, std::string_view content) const {
    folder_.writeFile("sys/" + std::string(relative), content);
  }
  void writeEtc(std::string_view relative, std::string_view content) const {
    folder_.writeFile("etc/" + std::string(relative), content);
  }
  void writeRun(std::string_view relative, std::string_view content) const {
    folder_.writeFile("run/" + std::string(relative), content);
  }
  void makeSysFolder(std::string_view relative) const {
    folder_.makeFolder("sys/" + std::string(relative));
  }
  // A symbolic link at sys/relative holding `destination` (sysfs links are relative).
  void linkSys(std::string_view relative, std::string_view destination) const {
    folder_.makeLink("sys/" + std::string(relative), destination);
  }
  // A path below the tree's top ("dev/disk/by-label").
  [[nodiscard]] std::string path(std::string_view relative) const { return folder_ / relative; }
  void removeProc(std::string_view relative) const {
    std::remove((folder_ / ("proc/" + std::string(relative))).c_str());
  }

 private:
  TemporaryDirectory folder_;
};

}  // namespace corvane::testing
