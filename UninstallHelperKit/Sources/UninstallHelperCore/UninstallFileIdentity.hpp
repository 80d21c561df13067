// The identity of one file-system object as move requests and journals carry it: device, inode,
// kind and owner, all four compared.
#pragma once

#include <cstdint>

#include <sys/stat.h>

namespace corvane {

struct UninstallFileIdentity {
  std::int64_t device = 0;  // st_dev, the whole 64-bit value
  std::uint64_t inode = 0;
  std::uint32_t kind = 0;  // st_mode & S_IFMT: a folder is S_IFDIR (16384)
  std::uint32_t owner = 0;

  [[nodiscard]] static UninstallFileIdentity of(const struct stat& status) {
    return UninstallFileIdentity{static_cast<std::int64_t>(status.st_dev),
                                 static_cast<std::uint64_t>(status.st_ino),
                                 static_cast<std::uint32_t>(status.st_mode & S_IFMT),
                                 static_cast<std::uint32_t>(status.st_uid)};
  }
  friend bool operator==(const UninstallFileIdentity&, const UninstallFileIdentity&) = default;
};

}  // namespace corvane
