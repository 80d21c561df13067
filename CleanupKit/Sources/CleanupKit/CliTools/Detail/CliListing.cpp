/*
 * Lists a folder and sorts the names itself, as directory listings come in no set order; a listing
 * error is dropped, not reported.
 */
#include <algorithm>

#include <CleanupKit/CliTools/Detail/CliListing.hpp>
#include <PlatformKit/FileSystem.hpp>

namespace corvane::Detail {

std::vector<std::string> sortedFolderEntries(std::string_view path) {
  Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(path);
  if (!names) {
    return {};
  }
  std::vector<std::string> entries = std::move(names).value();
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace corvane::Detail
