// The nodes of a disk usage snapshot by path. A node's own path is its key, so no path is stored
// twice: the nodes sit in blocks whose elements never move, and an open-addressing index of node
// pointers finds them. A scan's per-folder lists become blocks whole instead of being copied node
// by node. References stay valid while nodes are added, as with a node-based map. A plain value:
// copies are independent.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>
#include <vector>

#include <CleanupKit/DiskUsage/DiskUsageNode.hpp>

namespace corvane {

class DiskUsageNodeMap {
 public:
  // Visits every node once, in no particular order.
  template <typename Node>
  class BasicIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = DiskUsageNode;
    using difference_type = std::ptrdiff_t;
    using pointer = Node*;
    using reference = Node&;

    BasicIterator() = default;
    BasicIterator(DiskUsageNode* const* slot, DiskUsageNode* const* end) : slot_(slot), end_(end) {
      skipEmptySlots();
    }

    reference operator*() const { return **slot_; }
    pointer operator->() const { return *slot_; }
    BasicIterator& operator++() {
      ++slot_;
      skipEmptySlots();
      return *this;
    }
    BasicIterator operator++(int) {
      BasicIterator previous = *this;
      ++*this;
      return previous;
    }
    friend bool operator==(const BasicIterator& a, const BasicIterator& b) {
      return a.slot_ == b.slot_;
    }

   private:
    void skipEmptySlots() {
      while (slot_ != end_ && *slot_ == nullptr) {
        ++slot_;
      }
    }

    DiskUsageNode* const* slot_ = nullptr;
    DiskUsageNode* const* end_ = nullptr;
  };

  using iterator = BasicIterator<DiskUsageNode>;
  using const_iterator = BasicIterator<const DiskUsageNode>;

  DiskUsageNodeMap() = default;
  DiskUsageNodeMap(const DiskUsageNodeMap& other);
  DiskUsageNodeMap(DiskUsageNodeMap&& other) noexcept;
  DiskUsageNodeMap& operator=(const DiskUsageNodeMap& other);
  DiskUsageNodeMap& operator=(DiskUsageNodeMap&& other) noexcept;
  ~DiskUsageNodeMap() = default;

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  // Sizes the index for `count` nodes, so adding up to that many never rebuilds it.
  void reserve(std::size_t count);

  // The node whose path is `path` (as written, not standardised); null when there is none.
  [[nodiscard]] const DiskUsageNode* find(std::string_view path) const;
  [[nodiscard]] DiskUsageNode* find(std::string_view path);
  [[nodiscard]] bool contains(std::string_view path) const { return find(path) != nullptr; }
  // The node at `path`; throws std::out_of_range when there is none.
  [[nodiscard]] const DiskUsageNode& at(std::string_view path) const;
  [[nodiscard]] DiskUsageNode& at(std::string_view path);
  // The node at `path`, added with only its path when there was none. The path of a node reached
  // through the map is its key and must not be changed.
  DiskUsageNode& operator[](std::string_view path);

  // Stores `node` under its path, replacing the node stored there.
  DiskUsageNode& insertOrAssign(DiskUsageNode node);
  // Takes the nodes over without copying them, as if each were stored with `insertOrAssign` in
  // order, so a later node replaces an earlier one with the same path.
  void adopt(std::vector<DiskUsageNode>&& nodes);

  [[nodiscard]] iterator begin() { return {slots_.data(), slots_.data() + slots_.size()}; }
  [[nodiscard]] iterator end() {
    return {slots_.data() + slots_.size(), slots_.data() + slots_.size()};
  }
  [[nodiscard]] const_iterator begin() const {
    return {slots_.data(), slots_.data() + slots_.size()};
  }
  [[nodiscard]] const_iterator end() const {
    return {slots_.data() + slots_.size(), slots_.data() + slots_.size()};
  }

  // Same paths with equal nodes, whatever the order they were added in.
  friend bool operator==(const DiskUsageNodeMap& a, const DiskUsageNodeMap& b);

 private:
  // The slot holding the node at `path`, or the empty slot where it belongs.
  [[nodiscard]] std::size_t slotFor(std::string_view path) const;
  void growIndexFor(std::size_t count);
  // Stores a node whose path is not in the map yet.
  DiskUsageNode& addNew(DiskUsageNode&& node);
  void indexUnique(DiskUsageNode& node);

  // Appending never grows a block past its capacity, so elements never move; a node replaced by
  // `adopt` leaves an unindexed, emptied element behind.
  std::vector<std::vector<DiskUsageNode>> blocks_;
  // Open addressing with linear probing; the size is a power of two or zero.
  std::vector<DiskUsageNode*> slots_;
  std::size_t size_ = 0;
};

}  // namespace corvane
