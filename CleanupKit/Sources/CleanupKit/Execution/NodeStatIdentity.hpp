// The identity of one file-system node as `lstat` reports it, without following a final link:
// the device, the inode and the file type. Two names for the same node compare equal; a node
// replaced under the same name does not.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace corvane {

struct NodeStatIdentity {
  dev_t device = 0;
  std::uint64_t inode = 0;
  // The file type bits of the mode (S_IFMT).
  std::uint16_t fileType = 0;

  [[nodiscard]] static NodeStatIdentity of(const struct stat& status);
  // The node at `path` itself (a link is the link); nothing when `lstat` fails.
  [[nodiscard]] static std::optional<NodeStatIdentity> read(const std::string& path);

  friend bool operator==(const NodeStatIdentity&, const NodeStatIdentity&) = default;
};

}  // namespace corvane
