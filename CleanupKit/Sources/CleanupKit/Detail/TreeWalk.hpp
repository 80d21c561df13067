// A depth-first walk over a folder tree that never follows a link below its root: every folder
// is opened relative to its parent's descriptor, without following links, and must be the very
// folder examined a moment before.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace corvane::Detail {

struct TreeEntry {
  std::string path;
  std::string_view name;
  // The root's children are level 1.
  int level = 0;
  // The entry's own status (a link is not followed); `hasStatus` is false when it could not be
  // read.
  struct stat status {};
  bool hasStatus = false;
};

enum class WalkStep { next, skipChildren, stop };

// Visits every entry below `root` (a link at the root itself is followed) in the order the file
// system lists them, a folder before its contents, and enters each real folder unless the visit
// answers `skipChildren`; `stop` ends the walk. With `skipsHidden`, names beginning with "." are
// neither visited nor entered. Folders that cannot be opened are passed over. Answers false when
// the root cannot be opened as a folder.
bool walkTree(std::string_view root, bool skipsHidden,
              const std::function<WalkStep(const TreeEntry&)>& visit);

}  // namespace corvane::Detail
