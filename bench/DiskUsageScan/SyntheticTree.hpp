// Builds the benchmark's synthetic folder tree: many small files, a few large ones and some hard
// links, spread over a breadth-first tree of folders.
#pragma once

#include <cstdint>
#include <string>

namespace corvane::bench {

struct SyntheticTreeShape {
  std::int64_t folders = 20'000;
  std::int64_t files = 200'000;
  // Folders per folder; the tree fills level by level.
  std::int64_t fanOut = 10;
  // Every n-th file is a further hard link to an earlier file instead of a file of its own.
  std::int64_t hardLinkEvery = 20;
};

// Creates the tree under `root` (which must not exist yet). File blocks are allocated without
// writing data so building stays fast; sizes follow a fixed pseudo-random spread. Returns an
// empty text on success, else what failed.
std::string buildSyntheticTree(const std::string& root, const SyntheticTreeShape& shape);

}  // namespace corvane::bench
