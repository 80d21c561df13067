/*
 * Unpacks a zip archive into an existing folder, refusing absolute names, ".." steps and entries
 * marked as links or devices. For each entry, in archive order, extract() has steps() check and
 * split the name, tests the type and announced size, walks down from the destination with
 * enterFolder(), and copies the data while counting it. It stops at the first failure and leaves
 * what was already written, so the caller has to remove the folder.
 */
#include "Services/Update/UpdateArchiveExtractor.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>
#include <zip.h>

#include <sys/stat.h>

#include <PlatformKit/UniqueFd.hpp>

namespace corvane::UpdateArchiveExtractor {
namespace {

struct ArchiveClose {
  // Closes the archive without writing anything back, which suits one opened only for reading.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryClose {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

// The steps of a safe relative name, or nothing.
std::optional<std::vector<std::string>> steps(std::string_view name, bool& isFolder) {
  // A slash at the end marks a folder. It is removed so that the split below does not meet an
  // empty last part.
  isFolder = name.ends_with('/');
  if (isFolder) {
    name.remove_suffix(1);
  }
  if (name.empty() || name.front() == '/') {
    return std::nullopt;
  }
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || byte < 0x20 || byte == 0x7f) {
      return std::nullopt;
    }
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    // "lib/x.so" gives {"lib", "x.so"}, while "a//b" is refused for its empty part and "a/../b"
    // for its second one.
    if (part.empty() || part == "." || part == "..") {
      return std::nullopt;
    }
    parts.emplace_back(part);
    start = end + 1;
  }
  return parts;
}

// Opens (making when missing) the folder `name` inside `parent`, never through a link.
UniqueFd enterFolder(int parent, const std::string& name) {
  // An existing name is fine, as an earlier entry may have made the folder. The openat() below
  // then fails if that name is a link or a plain file.
  if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) {
    return UniqueFd();
  }
  return UniqueFd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

Expected<void, Failure> extract(const std::string& archivePath, const std::string& destination,
                                const std::function<void(double)>& progress, Limits limits) {
  int error = 0;
  // ZIP_CHECKCONS has libzip run extra consistency checks on the archive and fail the open when
  // they do not hold.
  const std::unique_ptr<zip_t, ArchiveClose> archive(
      zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!archive) {
    return Unexpected(Failure::unreadable);
  }
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0) {
    return Unexpected(Failure::unreadable);
  }
  if (static_cast<std::uint64_t>(count) > limits.maximumEntries) {
    return Unexpected(Failure::tooLarge);
  }
  const UniqueFd root(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!root) {
    return Unexpected(Failure::writeFailed);
  }
  std::uint64_t total = 0;
  std::array<char, 64 * 1024> buffer{};
  for (zip_int64_t index = 0; index < count; ++index) {
    const auto entryIndex = static_cast<zip_uint64_t>(index);
    zip_stat_t status;
    zip_stat_init(&status);
    // libzip marks which fields it has filled in, and the name and size are both relied on below.
    if (zip_stat_index(archive.get(), entryIndex, 0, &status) != 0 ||
        !(status.valid & ZIP_STAT_NAME) || !(status.valid & ZIP_STAT_SIZE)) {
      return Unexpected(Failure::corrupt);
    }
    bool isFolder = false;
    const auto parts = steps(status.name, isFolder);
    if (!parts) {
      return Unexpected(Failure::unsafeEntry);
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    mode_t mode = 0;
    if (zip_file_get_external_attributes(archive.get(), entryIndex, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
      // Unix entries keep their mode in the upper 16 bits: 0x81ED0000 gives 0x81ED, octal 100755,
      // a regular file with mode 755. For other systems the mode stays 0.
      mode = static_cast<mode_t>(attributes >> 16);
    }
    const mode_t type = mode & S_IFMT;
    if (type != 0 && type != S_IFREG && type != S_IFDIR) {
      return Unexpected(Failure::unsafeEntry);
    }
    // A stated type must agree with the slash at the end of the name. When no type is stated, the
    // name alone decides.
    if ((type == S_IFDIR) != isFolder && type != 0) {
      return Unexpected(Failure::unsafeEntry);
    }
    // Comparing with what is left avoids an overflow in total + size. With a limit of 100 and 70
    // written, an entry of 31 is refused. The total stays within the limit, so the subtraction
    // cannot wrap.
    if (status.size > limits.maximumEntryBytes || status.size > limits.maximumTotalBytes - total) {
      return Unexpected(Failure::tooLarge);
    }
    // Every folder step below the root, descriptor by descriptor.
    UniqueFd folder(::dup(root.get()));
    // For the file "a/b.txt" only "a" is entered here and the last part is opened below; for the
    // folder "a/b/" both parts are entered.
    const std::size_t folderSteps = isFolder ? parts->size() : parts->size() - 1;
    for (std::size_t step = 0; step < folderSteps && folder; ++step) {
      folder = enterFolder(folder.get(), (*parts)[step]);
    }
    if (!folder) {
      return Unexpected(Failure::writeFailed);
    }
    if (!isFolder) {
      // Only the question of whether the file is executable is kept: 0755 stays 0755, and 0640
      // becomes 0644.
      const mode_t fileMode = (mode & 0111) ? 0755 : 0644;
      const UniqueFd output(::openat(folder.get(), parts->back().c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                     fileMode));
      const std::unique_ptr<zip_file_t, EntryClose> entry(
          zip_fopen_index(archive.get(), entryIndex, 0));
      if (!output) {
        return Unexpected(Failure::writeFailed);
      }
      if (!entry) {
        return Unexpected(Failure::corrupt);
      }
      std::uint64_t written = 0;
      while (true) {
        const zip_int64_t read = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (read < 0) {
          return Unexpected(Failure::corrupt);
        }
        if (read == 0) {
          break;
        }
        written += static_cast<std::uint64_t>(read);
        // Data beyond the announced size is refused before it is written, so the limits tested on
        // that size also hold for the real bytes.
        if (written > status.size) {
          return Unexpected(Failure::corrupt);
        }
        for (zip_int64_t done = 0; done < read;) {
          const ssize_t put =
              ::write(output.get(), buffer.data() + done, static_cast<std::size_t>(read - done));
          if (put <= 0) {
            return Unexpected(Failure::writeFailed);
          }
          done += put;
        }
      }
      // The process's umask can narrow the mode given to openat(), for example 0755 to 0700 under
      // 077, so the mode is set again once the data is complete.
      if (written != status.size || ::fchmod(output.get(), fileMode) != 0) {
        return Unexpected(written != status.size ? Failure::corrupt : Failure::writeFailed);
      }
      total += written;
    }
    if (progress) {
      // Counts entries, not bytes, and folders too: with four entries the calls give 0.25, 0.5,
      // 0.75 and 1.
      progress(static_cast<double>(index + 1) / static_cast<double>(count));
    }
  }
  return {};
}

}  // namespace corvane::UpdateArchiveExtractor
