// A set of file identities that many threads add to at once. The identities are spread over
// shards with a lock each, so two threads rarely wait for each other, and one that does sleeps
// rather than spinning while the other's insertion allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include <CleanupKit/DiskUsage/FileIdentity.hpp>

namespace corvane::Detail {

class ConcurrentIdentitySet {
 public:
  // Adds `identity`; false when it was there already.
  bool insert(const FileIdentity& identity) {
    Shard& shard = shards_[shardOf(identity)];
    const std::lock_guard lock(shard.lock);
    return shard.identities.insert(identity).second;
  }

 private:
  static constexpr std::size_t shardBits = 6;

  struct alignas(64) Shard {
    std::mutex lock;
    std::unordered_set<FileIdentity> identities;
  };

  static std::size_t shardOf(const FileIdentity& identity) {
    // The multiplier spreads neighbouring inode numbers over every shard.
    const std::uint64_t mixed = (identity.inode ^ identity.device) * 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(mixed >> (64 - shardBits));
  }

  std::array<Shard, std::size_t{1} << shardBits> shards_;
};

}  // namespace corvane::Detail
