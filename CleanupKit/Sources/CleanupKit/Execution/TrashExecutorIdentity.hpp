// The identity of one path at the moment the Trash executor checks it: the node itself, its
// folder, every folder on the way down as written, and the same walk along the folder's physical
// form, which must be free of links. The executor captures it twice around its guards and moves a
// path only when both captures agree, so a moved or replaced item, a swapped folder or a link
// slipped in anywhere along the path stops the move.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Execution/NodeStatIdentity.hpp>

namespace corvane {

struct ExecutionIdentitySnapshot {
  // The path, standardized; links untouched.
  std::string standardizedPath;
  NodeStatIdentity target;
  NodeStatIdentity parent;
  // "/" and every prefix of the parent path, from the root down to the parent itself; links
  // allowed.
  std::vector<NodeStatIdentity> ancestors;
  // The parent with every link resolved.
  std::string physicalParentPath;
  // "/" and every prefix of the physical parent path, none of them a link.
  std::vector<NodeStatIdentity> physicalAncestors;
  // The node at the physical parent joined with the item's name; always equal to `target`.
  NodeStatIdentity physicalTarget;

  // The identity of `path` now, or nothing when it cannot be vouched for: a path that is not
  // absolute, holds a NUL byte or a ".." component, standardizes to "/", or whose nodes cannot be
  // read; a link anywhere along the physical parent; a physical target that is not the target.
  [[nodiscard]] static std::optional<ExecutionIdentitySnapshot> capture(std::string_view path);

  // The location a move of the path really touches: the physical parent joined with the name.
  [[nodiscard]] std::string physicalPath() const;

  friend bool operator==(const ExecutionIdentitySnapshot&,
                         const ExecutionIdentitySnapshot&) = default;
};

}  // namespace corvane
