/*
 * Reduces a stat record to device, inode and file type; reading a path goes through the same
 * reduction, so identities from either source compare directly.
 */
#include <CleanupKit/Execution/NodeStatIdentity.hpp>

namespace corvane {

NodeStatIdentity NodeStatIdentity::of(const struct stat& status) {
  return NodeStatIdentity{status.st_dev, static_cast<std::uint64_t>(status.st_ino),
                          static_cast<std::uint16_t>(status.st_mode & S_IFMT)};
}

std::optional<NodeStatIdentity> NodeStatIdentity::read(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return of(status);
}

}  // namespace corvane
