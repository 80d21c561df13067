// A table that several threads grow at once: a run of indices is claimed in one atomic step, and
// elements never move, so a reference stays valid while other threads append. Storage comes in
// segments of doubling size that are only touched as elements are constructed. Every claimed
// index must be constructed before the table is read as a whole (`size`, destruction).
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace corvane::Detail {

template <typename Element>
class AppendOnlyTable {
 public:
  AppendOnlyTable() = default;
  AppendOnlyTable(const AppendOnlyTable&) = delete;
  AppendOnlyTable& operator=(const AppendOnlyTable&) = delete;

  ~AppendOnlyTable() {
    const std::size_t count = size();
    for (std::size_t index = 0; index < count; ++index) {
      std::destroy_at(&(*this)[index]);
    }
    for (std::size_t segment = 0; segment < segmentCount; ++segment) {
      if (Element* storage = segments_[segment].load(std::memory_order_relaxed)) {
        std::allocator<Element>().deallocate(storage, segmentCapacity(segment));
      }
    }
  }

  // Reserves `count` consecutive indices and returns the first; the caller constructs each.
  [[nodiscard]] std::size_t claim(std::size_t count) {
    const std::size_t first = claimed_.fetch_add(count, std::memory_order_relaxed);
    if (count > 0) {
      for (std::size_t segment = segmentOf(first); segment <= segmentOf(first + count - 1);
           ++segment) {
        ensureSegment(segment);
      }
    }
    return first;
  }

  Element& construct(std::size_t index, Element value) {
    return *std::construct_at(&(*this)[index], std::move(value));
  }

  [[nodiscard]] Element& operator[](std::size_t index) {
    const std::size_t segment = segmentOf(index);
    return segments_[segment].load(std::memory_order_acquire)[index - segmentStart(segment)];
  }
  [[nodiscard]] const Element& operator[](std::size_t index) const {
    const std::size_t segment = segmentOf(index);
    return segments_[segment].load(std::memory_order_acquire)[index - segmentStart(segment)];
  }

  // Claimed indices; read once the claiming threads are done.
  [[nodiscard]] std::size_t size() const { return claimed_.load(std::memory_order_acquire); }

 private:
  static constexpr std::size_t firstSegmentCapacity = 1024;
  static constexpr std::size_t segmentCount = 48;

  static constexpr std::size_t segmentOf(std::size_t index) {
    return static_cast<std::size_t>(std::bit_width(index / firstSegmentCapacity + 1)) - 1;
  }
  static constexpr std::size_t segmentStart(std::size_t segment) {
    return firstSegmentCapacity * ((std::size_t{1} << segment) - 1);
  }
  static constexpr std::size_t segmentCapacity(std::size_t segment) {
    return firstSegmentCapacity << segment;
  }

  void ensureSegment(std::size_t segment) {
    if (segments_[segment].load(std::memory_order_acquire) != nullptr) {
      return;
    }
    Element* storage = std::allocator<Element>().allocate(segmentCapacity(segment));
    Element* expected = nullptr;
    if (!segments_[segment].compare_exchange_strong(expected, storage, std::memory_order_acq_rel)) {
      std::allocator<Element>().deallocate(storage, segmentCapacity(segment));
    }
  }

  std::array<std::atomic<Element*>, segmentCount> segments_{};
  std::atomic<std::size_t> claimed_ = 0;
};

}  // namespace corvane::Detail
