// A set of file identities that many threads add to at once. The identities are spread over
// shards with a lock each, so two threads rarely wait for each other, and one that does sleeps
// rather than spinning while the other's insertion grows its table. Each shard is one open
// table, so an insertion allocates nothing until the shard grows.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include <CleanupKit/DiskUsage/FileIdentity.hpp>

namespace corvane::Detail {

class ConcurrentIdentitySet {
 public:
  // Adds `identity`; false when it was there already.
  bool insert(const FileIdentity& identity) {
    const std::uint64_t mixed = mix(identity);
    Shard& shard = shards_[static_cast<std::size_t>(mixed >> (64 - shardBits))];
    const std::lock_guard lock(shard.lock);
    return shard.insert(identity, mixed);
  }

 private:
  static constexpr std::size_t shardBits = 6;

  struct Slot {
    FileIdentity identity;
    bool used = false;
  };

  struct alignas(64) Shard {
    std::mutex lock;
    // Linear probing; the size is a power of two or zero, at most half of it used.
    std::vector<Slot> slots;
    std::size_t count = 0;

    bool insert(const FileIdentity& identity, std::uint64_t mixed) {
      if (2 * (count + 1) > slots.size()) {
        grow();
      }
      const std::size_t mask = slots.size() - 1;
      for (auto index = static_cast<std::size_t>(mixed) & mask;; index = (index + 1) & mask) {
        Slot& slot = slots[index];
        if (!slot.used) {
          slot = {identity, true};
          ++count;
          return true;
        }
        if (slot.identity == identity) {
          return false;
        }
      }
    }

    void grow() {
      const std::size_t size = std::max<std::size_t>(64, 2 * slots.size());
      std::vector<Slot> old = std::exchange(slots, std::vector<Slot>(size));
      const std::size_t mask = slots.size() - 1;
      for (const Slot& slot : old) {
        if (slot.used) {
          auto index = static_cast<std::size_t>(mix(slot.identity)) & mask;
          while (slots[index].used) {
            index = (index + 1) & mask;
          }
          slots[index] = slot;
        }
      }
    }
  };

  // The multiplier spreads neighbouring inode numbers over every shard and slot: the top bits
  // pick the shard, the bottom ones the slot.
  static std::uint64_t mix(const FileIdentity& identity) {
    const std::uint64_t mixed = (identity.inode ^ identity.device) * 0x9E3779B97F4A7C15ULL;
    return mixed ^ (mixed >> 29);
  }

  std::array<Shard, std::size_t{1} << shardBits> shards_;
};

}  // namespace corvane::Detail
