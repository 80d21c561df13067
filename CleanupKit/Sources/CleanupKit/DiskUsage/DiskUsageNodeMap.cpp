/*
 * Stores nodes in blocks and finds them by path through an open-addressing index of pointers. A
 * block is filled only up to its reserved capacity, so stored nodes keep their address and the
 * index can be rebuilt without touching them. Insertion looks the path up first, reuses a hit in
 * place, and otherwise grows the index before it stores and links the new node. A stored node's
 * path must not be edited, since its slot follows from the path's hash.
 */
#include <algorithm>
#include <bit>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include <CleanupKit/DiskUsage/DiskUsageNodeMap.hpp>

namespace corvane {
namespace {

constexpr std::size_t smallestIndex = 16;
constexpr std::size_t smallestBlock = 16;

std::size_t hashOf(std::string_view path) {
  return std::hash<std::string_view>{}(path);
}

// Keeps the index at most two-thirds full, where linear probing stays short.
std::size_t indexSizeFor(std::size_t count) {
  // The power of two lets a mask replace the modulo, and the slots left free end each probe: 10
  // nodes give 16 slots, 11 give 17, rounded up to 32.
  return std::bit_ceil(std::max(smallestIndex, count + count / 2 + 1));
}

}  // namespace

DiskUsageNodeMap::DiskUsageNodeMap(const DiskUsageNodeMap& other) {
  // One block holds the copy, so nodes replaced in the original are not carried over.
  if (other.size_ == 0) {
    return;
  }
  slots_.assign(indexSizeFor(other.size_), nullptr);
  std::vector<DiskUsageNode>& block = blocks_.emplace_back();
  // Without this reservation the block would reallocate while filling and leave the slots pointing
  // at freed nodes.
  block.reserve(other.size_);
  for (const DiskUsageNode& node : other) {
    indexUnique(block.emplace_back(node));
  }
  size_ = other.size_;
}

DiskUsageNodeMap::DiskUsageNodeMap(DiskUsageNodeMap&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      slots_(std::move(other.slots_)),
      size_(std::exchange(other.size_, 0)) {
  other.blocks_.clear();
  other.slots_.clear();
}

DiskUsageNodeMap& DiskUsageNodeMap::operator=(const DiskUsageNodeMap& other) {
  if (this != &other) {
    *this = DiskUsageNodeMap(other);
  }
  return *this;
}

DiskUsageNodeMap& DiskUsageNodeMap::operator=(DiskUsageNodeMap&& other) noexcept {
  if (this != &other) {
    blocks_ = std::move(other.blocks_);
    slots_ = std::move(other.slots_);
    size_ = std::exchange(other.size_, 0);
    other.blocks_.clear();
    other.slots_.clear();
  }
  return *this;
}

void DiskUsageNodeMap::reserve(std::size_t count) {
  // Sizes only the index; node blocks are still allocated as nodes arrive.
  growIndexFor(count);
}

// Returns the slot holding `path` or the free one where it belongs; the index must not be empty,
// or the mask would wrap.
std::size_t DiskUsageNodeMap::slotFor(std::string_view path) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hashOf(path) & mask;
  while (slots_[slot] != nullptr && slots_[slot]->path != path) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

const DiskUsageNode* DiskUsageNodeMap::find(std::string_view path) const {
  return slots_.empty() ? nullptr : slots_[slotFor(path)];
}

DiskUsageNode* DiskUsageNodeMap::find(std::string_view path) {
  return slots_.empty() ? nullptr : slots_[slotFor(path)];
}

const DiskUsageNode& DiskUsageNodeMap::at(std::string_view path) const {
  const DiskUsageNode* node = find(path);
  if (node == nullptr) {
    throw std::out_of_range("no disk usage node at " + std::string(path));
  }
  return *node;
}

DiskUsageNode& DiskUsageNodeMap::at(std::string_view path) {
  return const_cast<DiskUsageNode&>(std::as_const(*this).at(path));
}

DiskUsageNode& DiskUsageNodeMap::operator[](std::string_view path) {
  if (DiskUsageNode* node = find(path)) {
    return *node;
  }
  return addNew(DiskUsageNode{.path = std::string(path)});
}

DiskUsageNode& DiskUsageNodeMap::insertOrAssign(DiskUsageNode node) {
  if (DiskUsageNode* stored = find(node.path)) {
    *stored = std::move(node);
    return *stored;
  }
  return addNew(std::move(node));
}

void DiskUsageNodeMap::adopt(std::vector<DiskUsageNode>&& nodes) {
  if (nodes.empty()) {
    return;
  }
  // Counts duplicates as new, so the index cannot need growth midway.
  growIndexFor(size_ + nodes.size());
  std::vector<DiskUsageNode>& block = blocks_.emplace_back(std::move(nodes));
  for (DiskUsageNode& node : block) {
    const std::size_t slot = slotFor(node.path);
    if (slots_[slot] == nullptr) {
      slots_[slot] = &node;
      ++size_;
    } else {
      *slots_[slot] = std::move(node);
      // The path already stored has taken the later node's values at its old address; this emptied
      // node stays in the block with no slot.
      node = DiskUsageNode{};
    }
  }
}

DiskUsageNode& DiskUsageNodeMap::addNew(DiskUsageNode&& node) {
  growIndexFor(size_ + 1);
  if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
    // With 100 nodes stored the next block has room for 50, so blocks grow with the map.
    blocks_.emplace_back().reserve(std::max(smallestBlock, size_ / 2));
  }
  DiskUsageNode& stored = blocks_.back().emplace_back(std::move(node));
  indexUnique(stored);
  ++size_;
  return stored;
}

// Compares no paths, so the caller must know that this one is not indexed yet.
void DiskUsageNodeMap::indexUnique(DiskUsageNode& node) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hashOf(node.path) & mask;
  while (slots_[slot] != nullptr) {
    slot = (slot + 1) & mask;
  }
  slots_[slot] = &node;
}

void DiskUsageNodeMap::growIndexFor(std::size_t count) {
  const std::size_t wanted = indexSizeFor(count);
  if (wanted <= slots_.size()) {
    return;
  }
  std::vector<DiskUsageNode*> previous = std::exchange(slots_, std::vector<DiskUsageNode*>(wanted));
  for (DiskUsageNode* node : previous) {
    if (node != nullptr) {
      indexUnique(*node);
    }
  }
}

bool operator==(const DiskUsageNodeMap& a, const DiskUsageNodeMap& b) {
  if (a.size() != b.size()) {
    return false;
  }
  // Paths are unique in each map, so with equal sizes it is enough to find every node of one in
  // the other, whatever the order of insertion.
  return std::all_of(a.begin(), a.end(), [&](const DiskUsageNode& node) {
    const DiskUsageNode* other = b.find(node.path);
    return other != nullptr && *other == node;
  });
}

}  // namespace corvane
