// The large-file rule: files and folders of at least 100 MiB (logical size) in the user's content
// folders or directly in Application Support, measured with a walk that stops early.
#include <cstdint>
#include <optional>

#include <sys/stat.h>

#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/Detail/TreeWalk.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::Detail {
namespace {

using PathGate::largeFileThresholdBytes;

// Entries the capped walk examines at most.
constexpr std::int64_t cappedWalkEntryLimit = 50'000;

// The logical size of the visible regular files below `path`, counted until the total reaches
// `cap` or 50,000 entries were examined; links below the folder are not followed. 0 when the
// folder cannot be opened.
std::uint64_t directoryByteSizeCapped(const std::string& path, std::uint64_t cap) {
  std::uint64_t total = 0;
  std::int64_t examined = 0;
  const bool opened = walkTree(path, true, [&](const TreeEntry& entry) {
    if (examined >= cappedWalkEntryLimit) {
      return WalkStep::stop;
    }
    ++examined;
    if (entry.hasStatus && S_ISREG(entry.status.st_mode)) {
      total += static_cast<std::uint64_t>(entry.status.st_size);
      if (total >= cap) {
        return WalkStep::stop;
      }
    }
    return WalkStep::next;
  });
  return opened ? total : 0;
}

// The size the rule measures: a file's own logical size; a folder's reported size when that is
// already large, else the capped walk. Nothing when nothing exists at `path` or its status
// cannot be read.
std::optional<std::uint64_t> byteSize(const std::string& path) {
  struct stat followed {};
  struct stat own {};
  if (::stat(path.c_str(), &followed) != 0) {
    return std::nullopt;
  }
  const bool hasOwnStatus = ::lstat(path.c_str(), &own) == 0;
  if (S_ISDIR(followed.st_mode)) {
    if (hasOwnStatus && static_cast<std::uint64_t>(own.st_size) >= largeFileThresholdBytes) {
      return static_cast<std::uint64_t>(own.st_size);
    }
    return directoryByteSizeCapped(path, largeFileThresholdBytes);
  }
  if (!hasOwnStatus) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(own.st_size);
}

bool isLarge(const std::string& path) {
  const std::optional<std::uint64_t> size = byteSize(path);
  return size && *size >= largeFileThresholdBytes;
}

}  // namespace

bool isAllowedLargeFile(const GatePath& judged, const GateTables& tables) {
  const std::string& judgedHome = tables.home();
  const std::string& resolved = judged.resolved;
  const std::string& lexical = judged.lexical;
  if (isEitherFormProtectedMedia(judged, tables) || isTrashStructure(judged, tables)) {
    return false;
  }
  if (tables.secret().holdsEitherForm(judged) || isEitherFormAppData(judged, tables)) {
    return false;
  }
  // Application data inside containers, installed applications and container storage belong to
  // their owners, whatever their size.
  for (const std::string& root : tables.largeFileRefusals()) {
    if (Path::isEqualOrUnder(resolved, root) || Path::isEqualOrUnder(lexical, root)) {
      return false;
    }
  }
  for (const std::string& root : tables.contentFolders()) {
    if (resolved == root || lexical == root) {
      return false;
    }
    if (Path::isStrictlyUnder(resolved, root)) {
      return isLarge(resolved);
    }
    if (Path::isStrictlyUnder(lexical, root)) {
      return isLarge(FileSystem::exists(resolved) ? resolved : lexical);
    }
  }
  const std::string support =
      PathGate::standardizeOnly(homeEntry(judgedHome, "/Library/Application Support"));
  if (resolved == support || lexical == support) {
    return false;
  }
  for (const std::string* form : {&resolved, &lexical}) {
    if (Path::isStrictlyUnder(*form, support)) {
      // Only the folder's direct children are whole items of their own.
      return form->find('/', support.size() + 1) == std::string::npos && isLarge(*form);
    }
  }
  return false;
}

}  // namespace corvane::Detail

namespace corvane::PathGate {

bool isAllowedLargeFileTrashPath(std::string_view path, const std::optional<std::string>& home,
                                 const PlatformContext& context) {
  if (Detail::hasNulByte(path)) {
    return false;
  }
  const std::shared_ptr<const Detail::GateTables> tables =
      Detail::GateTables::of(Detail::gateHome(home, context), context);
  return Detail::isAllowedLargeFile(Detail::gatePath(path), *tables);
}

}  // namespace corvane::PathGate
