/*
 * Unpacks a ZIP archive in two passes and then checks the result on disk. extract first reads the
 * facts of every entry and refuses the archive on a bad path, kind or total before creating
 * anything. It then has placeEntry open the folders by descriptor and writeEntry stream the data,
 * with one running byte count shared by all entries. Last come an audit of the whole tree and a
 * size check of its images. Cancellation and the deadline are tested throughout, and a failure
 * once writing may have begun passes through emptied, which clears the folder.
 */
#include "PetArchiveKit/PetArchiveExtractor.hpp"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>
#include <zip.h>

#include <sys/stat.h>

#include <PetArchiveKit/Crc32.hpp>
#include <PetArchiveKit/ImageHeader.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane::PetArchiveExtractor {
namespace {

namespace fs = std::filesystem;

// Only file and directory entries are extracted; a link or other entry makes extract refuse the
// whole archive.
enum class EntryKind { file, directory, link, other };

// What the first pass learns about an entry and the second needs: index reopens it in the archive,
// and crc is the recorded checksum that writeEntry compares with the data.
struct Entry {
  zip_uint64_t index = 0;
  std::string path;
  EntryKind kind = EntryKind::file;
  std::uint32_t crc = 0;
};

struct ArchiveCloser {
  // Discarding closes the archive without trying to write anything back, which suits one opened
  // read-only.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using EntryStream = std::unique_ptr<zip_file_t, EntryCloser>;

Unexpected<PetPackFailure> fail(PetPackError error) {
  return Unexpected<PetPackFailure>(error);
}
Unexpected<PetPackFailure> fail(PlatformError error) {
  return Unexpected<PetPackFailure>(std::move(error));
}
Unexpected<PetPackFailure> cancelled() {
  return Unexpected<PetPackFailure>(PetPackCancelled{});
}

// Cancellation first, then the deadline: the checks every step makes.
std::optional<PetPackFailure> interruption(const std::stop_token& stop, Deadline deadline) {
  if (stop.stop_requested()) {
    return PetPackCancelled{};
  }
  if (std::chrono::steady_clock::now() >= deadline) {
    return PetPackError::unzipTimedOut;
  }
  return std::nullopt;
}

// Empty parts are kept, so "a/b/" gives "a", "b" and "". pathIsAcceptable relies on seeing them,
// while components drops them.
std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    parts.push_back(
        path.substr(start, slash == std::string_view::npos ? path.npos : slash - start));
    if (slash == std::string_view::npos) {
      return parts;
    }
    start = slash + 1;
  }
}

bool pathIsAcceptable(std::string_view path, const PetArchiveLimits& limits) {
  // Counts slashes instead of splitting, which bounds the work before the path is taken apart.
  // With a limit of 16 components a file path may hold 15 slashes; a folder path may hold 16, as
  // its trailing slash adds no level.
  if (path.size() > limits.pathBytes ||
      static_cast<std::size_t>(std::count(path.begin(), path.end(), '/')) >=
          limits.pathComponents + (path.ends_with('/') ? 1 : 0)) {
    return false;
  }
  // Refuses absolute paths, home and drive prefixes, backslashes that another system would take
  // for separators, and empty components in the middle.
  if (path.find('\0') != path.npos || path.find('\\') != path.npos || path.starts_with('/') ||
      path.starts_with('~') || (path.size() >= 2 && path[1] == ':') ||
      path.find("//") != path.npos) {
    return false;
  }
  const auto parts = split(path);
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const std::string_view part = parts[index];
    if (part == "." || part == "..") {
      return false;
    }
    // Only the last part may be empty, which is what a folder's trailing slash leaves behind.
    if (part.empty() && index + 1 != parts.size()) {
      return false;
    }
  }
  return !path.empty();
}

EntryKind kindOf(zip_t* archive, zip_uint64_t index, std::string_view name) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
      system == ZIP_OPSYS_UNIX) {
    // For entries made on Unix the upper 16 bits of the attributes hold the file mode. Just its
    // type is used; the permission bits are dropped.
    const auto mode = static_cast<mode_t>(attributes >> 16);
    const mode_t type = mode & S_IFMT;
    if (type == S_IFLNK) {
      return EntryKind::link;
    }
    if (type == S_IFDIR) {
      return EntryKind::directory;
    }
    // A type of 0 means the archive recorded none, so the decision falls to the trailing slash of
    // the name, as it does for entries from other systems.
    if (type != 0 && type != S_IFREG) {
      return EntryKind::other;
    }
  }
  return name.ends_with('/') ? EntryKind::directory : EntryKind::file;
}

// The entry path's components below the root, after the rules of `pathIsAcceptable`.
std::optional<std::vector<std::string>> components(std::string_view path) {
  while (path.ends_with('/')) {
    path.remove_suffix(1);
  }
  std::vector<std::string> parts;
  if (path.empty()) {
    return parts;
  }
  for (const std::string_view part : split(path)) {
    if (part.empty()) {
      continue;
    }
    if (part == "." || part == ".." || part.find('\0') != part.npos) {
      return std::nullopt;
    }
    parts.emplace_back(part);
  }
  return parts;
}

bool isInside(const std::string& path, const std::string& root) {
  // The character after the root has to be a slash, or a root of "/tmp/pack" would also admit
  // "/tmp/pack2/a".
  return path == root || (path.size() > root.size() && path.starts_with(root) &&
                          (root.ends_with('/') || path[root.size()] == '/'));
}

// Opens (creating with 0700 when missing) each folder of `parts` below `root`, never through a
// link; answers the innermost folder.
Result<UniqueFd> openFolders(int root, const std::vector<std::string>& parts, std::size_t count) {
  // Works on a duplicate because current is replaced, and its descriptor closed, at every level;
  // the caller's root descriptor has to stay open for the next entry.
  UniqueFd current(::dup(root));
  if (!current) {
    return Unexpected(PlatformError::posix(errno, "dup"));
  }
  for (std::size_t index = 0; index < count; ++index) {
    const char* name = parts[index].c_str();
    // An existing name is no error, since entries share folders. Whether it really is a folder is
    // settled by the open below, which fails on a file or a link.
    if (::mkdirat(current.get(), name, 0700) != 0 && errno != EEXIST) {
      return Unexpected(PlatformError::posix(errno, "mkdirat"));
    }
    UniqueFd next(::openat(current.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) {
      return Unexpected(PlatformError::posix(errno, "openat"));
    }
    current = std::move(next);
  }
  return current;
}

// The item is no link, of the expected kind, and its resolved path lies inside the root.
PetPackOutcome<void> assertContainedRegularOrDirectory(const std::string& path,
                                                       const std::string& root,
                                                       bool expectDirectory) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      return fail(PetPackError::unzipFailed);
    }
    return fail(PlatformError::posix(errno, "lstat"));
  }
  // lstat describes the item itself, so a link is seen as a link and not as whatever it points to.
  if (S_ISLNK(status.st_mode) ||
      (expectDirectory ? !S_ISDIR(status.st_mode) : !S_ISREG(status.st_mode))) {
    return fail(PetPackError::unzipFailed);
  }
  if (!isInside(FileSystem::resolvingSymlinks(path), root)) {
    return fail(PetPackError::unzipFailed);
  }
  return {};
}

PetPackOutcome<void> writeEntry(zip_t* archive, const Entry& entry, int output,
                                const std::stop_token& stop, Deadline deadline,
                                const PetArchiveLimits& limits, std::uint64_t& written) {
  EntryStream stream(zip_fopen_index(archive, entry.index, 0));
  if (!stream) {
    return fail(PetPackError::corruptedArchive);
  }
  std::vector<char> buffer(limits.chunkBytes);
  Crc32 crc;
  while (true) {
    // libzip checks the entry's CRC itself when the last chunk is read and fails that read.
    const zip_int64_t got = zip_fread(stream.get(), buffer.data(), buffer.size());
    if (got < 0) {
      return fail(PetPackError::corruptedArchive);
    }
    if (got == 0) {
      break;
    }
    if (auto stopped = interruption(stop, deadline)) {
      return Unexpected(std::move(*stopped));
    }
    const auto length = static_cast<std::uint64_t>(got);
    // Shared by all entries and counted from the bytes that really come out, since the sizes
    // declared in the archive are only claims. The test comes before the write, so a chunk that
    // would pass the limit never reaches the disk.
    written += length;
    if (written > limits.expandedBytes) {
      return fail(PetPackError::expandedTooLarge);
    }
    const std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
    if (!FileSystem::writeAll(output, chunk)) {
      return fail(PetPackError::unzipFailed);
    }
    crc.update(chunk);
  }
  // The checksum is complete only after the last chunk, so a mismatch is found when the file is
  // already written; the caller's cleanup then removes it.
  if (crc.value() != entry.crc) {
    return fail(PetPackError::corruptedArchive);
  }
  return {};
}

PetPackOutcome<void> placeEntry(zip_t* archive, const Entry& entry, int rootDescriptor,
                                const std::string& root, const std::stop_token& stop,
                                Deadline deadline, const PetArchiveLimits& limits,
                                std::uint64_t& written) {
  const auto parts = components(entry.path);
  if (!parts) {
    return fail(PetPackError::unzipFailed);
  }
  std::string destination = root;
  for (const std::string& part : *parts) {
    destination += (destination.ends_with('/') ? "" : "/") + part;
  }
  // A comparison of text only, made before anything is created for this entry. It needs root in
  // its resolved form, as extract supplies it.
  if (!isInside(fs::path(destination).lexically_normal().string(), root)) {
    return fail(PetPackError::unzipFailed);
  }
  if (entry.kind == EntryKind::directory) {
    auto folder = openFolders(rootDescriptor, *parts, parts->size());
    if (!folder) {
      return fail(folder.error());
    }
    return assertContainedRegularOrDirectory(destination, root, true);
  }
  // A file needs a name of its own, and parts->back() below would be undefined on an empty list.
  if (entry.kind != EntryKind::file || parts->empty()) {
    return fail(PetPackError::unzipFailed);
  }
  // All parts but the last are folders, so "a/b.png" creates "a" even when the archive has no
  // entry for it.
  auto folder = openFolders(rootDescriptor, *parts, parts->size() - 1);
  if (!folder) {
    return fail(folder.error());
  }
  // Created relative to the folder just opened, so the path is not walked again, and O_NOFOLLOW
  // refuses a link under the final name. O_TRUNC lets a later entry with the same path replace the
  // earlier one.
  const UniqueFd output(::openat(folder->get(), parts->back().c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!output) {
    return fail(PetPackError::unzipFailed);
  }
  if (auto wrote = writeEntry(archive, entry, output.get(), stop, deadline, limits, written);
      !wrote) {
    return wrote;
  }
  return assertContainedRegularOrDirectory(destination, root, false);
}

// Empties the folder but keeps the folder itself, which belongs to the caller. Errors are
// swallowed so that the failure that led here is the one reported.
void cleanupExtractedContents(const std::string& root) {
  std::error_code error;
  for (fs::directory_iterator item(root, error), end; !error && item != end;
       item.increment(error)) {
    std::error_code ignored;
    fs::remove_all(item->path(), ignored);
  }
}

// Walks everything that is now below the root, whichever entry it came from, and accepts only
// folders and regular files whose resolved path lies inside. The checks in placeEntry look at one
// entry at a time, just after it is written.
PetPackOutcome<void> auditExtractedTree(const std::string& root, const std::stop_token& stop,
                                        Deadline deadline) {
  std::error_code error;
  fs::recursive_directory_iterator walk(root, error);
  if (error) {
    return fail(PetPackError::unzipFailed);
  }
  for (fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
    if (error) {
      return fail(PetPackError::unzipFailed);
    }
    if (auto stopped = interruption(stop, deadline)) {
      return Unexpected(std::move(*stopped));
    }
    struct stat status {};
    const std::string path = walk->path().string();
    if (::lstat(path.c_str(), &status) != 0) {
      return fail(PlatformError::posix(errno, "lstat"));
    }
    if (S_ISLNK(status.st_mode) || (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) ||
        !isInside(FileSystem::resolvingSymlinks(path), root)) {
      return fail(PetPackError::unzipFailed);
    }
  }
  // A failed increment turns the iterator into the end iterator and so leaves the loop like a
  // finished walk; this test tells the two apart.
  if (error) {
    return fail(PetPackError::unzipFailed);
  }
  return {};
}

bool isImageExtension(const fs::path& path) {
  static constexpr std::array<std::string_view, 9> extensions = {
      ".png", ".jpg", ".jpeg", ".gif", ".webp", ".tiff", ".tif", ".bmp", ".heic"};
  // Lowercased first, so that "Sheet.PNG" is checked too.
  const std::string extension = Text::lowercased(path.extension().string());
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

PetPackOutcome<void> validateAllImagesUnder(const std::string& root, const std::stop_token& stop,
                                            Deadline deadline, const PetArchiveLimits& limits) {
  std::error_code error;
  fs::recursive_directory_iterator walk(root, error);
  for (fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
    if (auto stopped = interruption(stop, deadline)) {
      return Unexpected(std::move(*stopped));
    }
    if (walk->path().filename().string().starts_with('.')) {
      // Keeps the walk out of a hidden folder as well, so images below one are not checked.
      walk.disable_recursion_pending();
      continue;
    }
    if (isImageExtension(walk->path())) {
      if (auto valid = validateImageMegapixels(walk->path().string(), limits); !valid) {
        return valid;
      }
    }
  }
  return {};
}

}  // namespace

PetPackOutcome<void> validateImageMegapixels(const std::string& path,
                                             const PetArchiveLimits& limits) {
  const auto size = ImageHeader::read(path);
  if (!size || size->width == 0 || size->height == 0) {
    return fail(PetPackError::importFailed);
  }
  std::uint64_t pixels = 0;
  // The product is tested for overflow because a header can claim sides whose product wraps to a
  // small number. With the default limit 8000 x 8000 is exactly 64,000,000 and passes; 8001 x 8000
  // is refused.
  if (__builtin_mul_overflow(size->width, size->height, &pixels) || pixels > limits.imagePixels) {
    return fail(PetPackError::imageTooLarge);
  }
  return {};
}

PetPackOutcome<void> extract(const std::string& zipPath, const std::string& destination,
                             Deadline deadline, std::stop_token stop,
                             const PetArchiveLimits& limits) {
  if (stop.stop_requested()) {
    return cancelled();
  }
  struct stat status {};
  if (::stat(zipPath.c_str(), &status) != 0) {
    return fail(PlatformError::posix(errno, "stat"));
  }
  if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > limits.archiveBytes) {
    return fail(PetPackError::archiveTooLarge);
  }
  int openError = 0;
  // ZIP_CHECKCONS has libzip compare the archive's records with each other on opening and refuse
  // one that contradicts itself.
  const Archive archive(zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
  if (!archive) {
    return fail(PetPackError::unzipFailed);
  }

  // The first pass covers all entries before the second writes one, so a bad last entry still
  // leaves the folder untouched.
  std::vector<Entry> entries;
  std::uint64_t declared = 0;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    if (auto stopped = interruption(stop, deadline)) {
      return Unexpected(std::move(*stopped));
    }
    const auto at = static_cast<zip_uint64_t>(index);
    zip_stat_t facts;
    zip_stat_init(&facts);
    const char* name = zip_get_name(archive.get(), at, ZIP_FL_ENC_GUESS);
    // The size and checksum must both be known, as the total below and the comparison in
    // writeEntry rest on them.
    if (name == nullptr || zip_stat_index(archive.get(), at, 0, &facts) != 0 ||
        (facts.valid & ZIP_STAT_SIZE) == 0 || (facts.valid & ZIP_STAT_CRC) == 0) {
      return fail(PetPackError::unzipFailed);
    }
    Entry entry{at, name, kindOf(archive.get(), at, name), facts.crc};
    if (!pathIsAcceptable(entry.path, limits) ||
        (entry.kind != EntryKind::file && entry.kind != EntryKind::directory)) {
      return fail(PetPackError::unzipFailed);
    }
    // Adds up the declared sizes to refuse an oversized archive early; the overflow test stops
    // huge values from wrapping to a small total. writeEntry applies the same limit again to the
    // real bytes.
    if (__builtin_add_overflow(declared, facts.size, &declared) ||
        declared > limits.expandedBytes) {
      return fail(PetPackError::expandedTooLarge);
    }
    // Tested before the entry is added, so with the default limit the 500th is accepted and the
    // 501st refused.
    if (entries.size() >= limits.entryCount) {
      return fail(PetPackError::tooManyEntries);
    }
    entries.push_back(std::move(entry));
  }
  if (entries.empty()) {
    return fail(PetPackError::unzipFailed);
  }

  // Resolved once and used from here on, because isInside compares resolved paths with it: a link
  // left in the root would make every item seem to lie outside.
  const std::string root = FileSystem::resolvingSymlinks(destination);
  const UniqueFd rootDescriptor(
      ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!rootDescriptor) {
    return fail(PlatformError::posix(errno, "open"));
  }
  // Passes an outcome on unchanged, emptying the folder first if it is a failure. Each return
  // after this point has to go through it to keep the promise in the header.
  const auto emptied = [&](PetPackOutcome<void> outcome) {
    if (!outcome) {
      cleanupExtractedContents(root);
    }
    return outcome;
  };
  std::uint64_t written = 0;
  for (const Entry& entry : entries) {
    if (auto stopped = interruption(stop, deadline)) {
      return emptied(Unexpected(std::move(*stopped)));
    }
    if (auto placed = placeEntry(archive.get(), entry, rootDescriptor.get(), root, stop, deadline,
                                 limits, written);
        !placed) {
      return emptied(std::move(placed));
    }
  }
  // The audit comes before the image check, which opens files by path and would follow a link; by
  // then links have been ruled out.
  if (auto audited = auditExtractedTree(root, stop, deadline); !audited) {
    return emptied(std::move(audited));
  }
  return emptied(validateAllImagesUnder(root, stop, deadline, limits));
}

}  // namespace corvane::PetArchiveExtractor
