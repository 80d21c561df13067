/*
 * Runs one drain loop on up to two threads over a list of paths: on the helper from construction,
 * on the calling thread from finish. An index claimed under the mutex gives one thread sole use of
 * that path and its size slot, so measuring itself runs unlocked. Closing lets both loops end once
 * the list is used up, while a refused start ends them early.
 */
#include <system_error>
#include <utility>

#include <CleanupKit/Junk/Detail/SizePipeline.hpp>

namespace corvane::Detail {

SizePipeline::SizePipeline(std::size_t capacity, std::uint64_t notableBytes, Measure measure,
                           MayStart mayStart)
    : measure_(std::move(measure)),
      mayStart_(std::move(mayStart)),
      paths_(capacity),
      sizes_(capacity),
      helperRecords_(notableBytes) {
  if (capacity >= 2) {
    try {
      helper_ = std::thread([this] { drain(helperRecords_); });
    } catch (const std::system_error&) {
      // Without a helper the step's own thread measures everything in `finish`.
    }
  }
}

SizePipeline::~SizePipeline() {
  join();
}

void SizePipeline::add(std::string path) {
  {
    const std::lock_guard lock(mutex_);
    // The vector got its full length in the constructor, so storing here never moves a string the
    // helper is reading; going past capacity throws std::out_of_range.
    paths_.at(added_) = std::move(path);
    ++added_;
  }
  ready_.notify_one();
}

std::vector<std::optional<SizePipeline::Size>> SizePipeline::finish(MeasuredFolders& records) {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
  // Each thread fills its own records without locking; they are merged only after the join.
  MeasuredFolders own(records.notableBytes());
  drain(own);
  join();
  records.merge(std::move(own));
  records.merge(std::move(helperRecords_));
  sizes_.resize(added_);
  return std::move(sizes_);
}

void SizePipeline::drain(MeasuredFolders& records) {
  bool isFirst = true;
  while (true) {
    std::size_t index = 0;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopped_ || closed_ || next_ < added_; });
      if (stopped_ || next_ >= added_) {
        return;
      }
      index = next_++;
    }
    if (!mayStart_(isFirst)) {
      {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
      }
      ready_.notify_all();
      return;
    }
    isFirst = false;
    sizes_[index] = measure_(paths_[index], records);
  }
}

void SizePipeline::join() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
  if (helper_.joinable()) {
    helper_.join();
  }
}

}  // namespace corvane::Detail
