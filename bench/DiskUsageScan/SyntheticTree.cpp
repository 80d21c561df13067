/*
 * Makes the folders first, then deals the files out to them in turn, creating each file or linking
 * it to an earlier one. The list of folders doubles as the queue that drives the breadth-first
 * growth. The first failing system call ends the build with its error text, and what was made so
 * far stays on disk.
 */
#include "SyntheticTree.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>

namespace corvane::bench {
namespace {

// Reads errno, so call it before another system call can overwrite it.
std::string failure(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Mostly small files, some medium and a few large, as a home folder holds them; kept modest so
// the tree stays a few gigabytes.
std::int64_t fileSize(std::mt19937_64& random) {
  // Rolls 0-879 (88 %) stay below 8 KiB and may be empty, 880-997 give 64 to 128 KiB, and 998-999
  // give 1 to 2 MiB.
  const std::uint64_t roll = random() % 1000;
  if (roll < 880) {
    return static_cast<std::int64_t>(random() % 8'192);
  }
  if (roll < 998) {
    return 65'536 + static_cast<std::int64_t>(random() % 65'536);
  }
  return (1 << 20) + static_cast<std::int64_t>(random() % (1 << 20));
}

}  // namespace

std::string buildSyntheticTree(const std::string& root, const SyntheticTreeShape& shape) {
  if (::mkdir(root.c_str(), 0755) != 0) {
    return failure("mkdir", root);
  }
  std::vector<std::string> folders;
  folders.reserve(static_cast<std::size_t>(shape.folders) + 1);
  folders.push_back(root);
  // `folders` also holds the root, hence `<=`. With 12 folders and a fan-out of 10, the root gets
  // ten and its first child the other two.
  for (std::size_t parent = 0; static_cast<std::int64_t>(folders.size()) <= shape.folders;
       ++parent) {
    for (std::int64_t child = 0;
         child < shape.fanOut && static_cast<std::int64_t>(folders.size()) <= shape.folders;
         ++child) {
      std::string path = folders[parent] + "/folder-" + std::to_string(child);
      if (::mkdir(path.c_str(), 0755) != 0) {
        return failure("mkdir", path);
      }
      folders.push_back(std::move(path));
    }
  }
  // The fixed seed repeats the same sizes and link targets for the same shape.
  std::mt19937_64 random(20'240'601);
  std::vector<std::string> files;
  files.reserve(static_cast<std::size_t>(shape.files));
  for (std::int64_t index = 0; index < shape.files; ++index) {
    // Skip the root so every file lies in one of the counted folders.
    const std::string& folder = folders[1 + static_cast<std::size_t>(index) % (folders.size() - 1)];
    std::string path = folder + "/file-" + std::to_string(index) + ".dat";
    // File 0 is never a link, so `files` has a target by the first link.
    if (index > 0 && index % shape.hardLinkEvery == 0) {
      const std::string& target = files[random() % files.size()];
      if (::link(target.c_str(), path.c_str()) != 0) {
        return failure("link", path);
      }
      continue;
    }
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
      return failure("create", path);
    }
    const std::int64_t size = fileSize(random);
    // posix_fallocate rejects a length of zero, so empty files skip it.
    const int allocated = size > 0 ? ::posix_fallocate(descriptor, 0, size) : 0;
    ::close(descriptor);
    if (allocated != 0) {
      // posix_fallocate returns its error instead of setting errno, which `failure` reads.
      errno = allocated;
      return failure("allocate", path);
    }
    files.push_back(std::move(path));
  }
  return {};
}

}  // namespace corvane::bench
