// Measures the sizes of a step's targets while the step goes on judging the next ones: a helper
// thread takes each target as soon as it is handed in, and the step's own thread joins it once
// it has handed in the last. An item is a few files as often as a whole cache, so the threads
// take the next target in turn rather than a fixed share.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <CleanupKit/DiskUsage/MeasuredFolders.hpp>

namespace corvane::Detail {

class SizePipeline {
 public:
  using Size = DiskUsageScanner::CountedAllocatedSum;
  // Measures one path; called on either thread, so it must not touch what the step's thread
  // changes meanwhile. Complete folder walks go into `records`.
  using Measure = std::function<Size(const std::string& path, MeasuredFolders& records)>;
  // Whether a thread may start measuring another target; `isFirst` is true for each thread's
  // first. Once it answers false, no further target is started.
  using MayStart = std::function<bool(bool isFirst)>;

  // Room for `capacity` targets; the helper starts when there can be two or more.
  SizePipeline(std::size_t capacity, std::uint64_t notableBytes, Measure measure,
               MayStart mayStart);
  SizePipeline(const SizePipeline&) = delete;
  SizePipeline& operator=(const SizePipeline&) = delete;
  // Waits for the helper.
  ~SizePipeline();

  // Hands in the next target; at most `capacity` in all.
  void add(std::string path);

  // Measures what is left on the calling thread too, waits for the helper, moves the records of
  // both threads into `records` and gives each target's size in the order they were handed in;
  // nothing for a target that was not started.
  [[nodiscard]] std::vector<std::optional<Size>> finish(MeasuredFolders& records);

 private:
  // Measures targets as they come until everything handed in is taken (once the step's thread
  // has closed the pipeline) or a thread may not start another.
  void drain(MeasuredFolders& records);
  void join();

  Measure measure_;
  MayStart mayStart_;
  std::vector<std::string> paths_;
  std::vector<std::optional<Size>> sizes_;
  MeasuredFolders helperRecords_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::size_t added_ = 0;
  std::size_t next_ = 0;
  bool closed_ = false;
  bool stopped_ = false;
  std::thread helper_;
};

}  // namespace corvane::Detail
