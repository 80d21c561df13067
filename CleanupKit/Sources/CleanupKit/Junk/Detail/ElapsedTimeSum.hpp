// Adds the time from its making to its end to a running total, so a scan can tell where its time
// went without a profiler.
#pragma once

#include <chrono>

namespace corvane::Detail {

class ElapsedTimeSum {
 public:
  explicit ElapsedTimeSum(std::chrono::nanoseconds& total) : total_(total) {}
  ElapsedTimeSum(const ElapsedTimeSum&) = delete;
  ElapsedTimeSum& operator=(const ElapsedTimeSum&) = delete;
  ~ElapsedTimeSum() { total_ += std::chrono::steady_clock::now() - started_; }

 private:
  std::chrono::nanoseconds& total_;
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace corvane::Detail
