// The scanners' key for one file system object: its device and inode number. Sets of it count a
// file with several hard links once and list each folder once.
#pragma once

#include <cstdint>
#include <functional>

#include <PlatformKit/Hashing.hpp>

namespace corvane {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Tells whether the object is a placeholder whose content is not on the disk. Linux has no such
// objects, so scans take an empty predicate there; tests inject one to reach those branches.
using DatalessProbe = std::function<bool(const FileIdentity&)>;

}  // namespace corvane

template <>
struct std::hash<corvane::FileIdentity> {
  std::size_t operator()(const corvane::FileIdentity& identity) const noexcept {
    std::size_t seed = std::hash<std::uint64_t>{}(identity.inode);
    corvane::hashCombine(seed, identity.device);
    return seed;
  }
};
