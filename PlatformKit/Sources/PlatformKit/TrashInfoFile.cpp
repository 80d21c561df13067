/*
 * Builds, writes, reads back and deletes the small text records that say where a trashed item came
 * from. contents turns a path and a time into a record, escaping the path with percentEncoded;
 * originalPath makes the reverse trip, finding the record from the item's place in the Trash and
 * unescaping its Path value with percentDecoded. reserve appends the extension without shortening
 * anything, so a long name has to go through fittingName first. The Reservation it returns owns
 * the new file until keep() is called.
 */
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/TrashInfoFile.hpp>

namespace corvane::TrashInfoFile {
namespace {

// Counted in bytes, not characters: 100 three-byte characters are already too long.
constexpr std::size_t maximumNameLength = 255;

bool isUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

std::string localDateText(Clock::WallTime time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return std::string(text, length);
}

// UTF-8 continuation bytes have the form 10xxxxxx. In "é" (C3 A9), A9 & C0 gives 80 and matches,
// while the lead byte C3 gives C0 and does not.
bool isContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// A record that is already gone counts as removed, so a cleanup may find nothing to do and still
// succeed.
Status unlinkInfo(int infoFolder, const std::string& fileName) {
  if (::unlinkat(infoFolder, fileName.c_str(), 0) != 0 && errno != ENOENT) {
    return Unexpected(PlatformError::posix(errno, "unlinkat"));
  }
  return {};
}

}  // namespace

std::string percentEncoded(std::string_view path) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(path.size());
  for (const char character : path) {
    // The shift below needs an unsigned value: where char is signed, a byte such as C3 would be
    // negative and index outside digits. As unsigned it gives 12 and 3, hence "%C3".
    const auto byte = static_cast<unsigned char>(character);
    if (byte == '/' || isUnreserved(byte)) {
      encoded += character;
    } else {
      encoded += '%';
      encoded += digits[byte >> 4];
      encoded += digits[byte & 0x0F];
    }
  }
  return encoded;
}

std::string contents(std::string_view originalPath, Clock::WallTime deletedAt,
                     const TrashDirectory& trash) {
  std::string_view recorded = originalPath;
  // With the top folder "/mnt/usb", "/mnt/usb/docs/a b" is recorded as "docs/a%20b". The loop
  // drops the separator left after the prefix, because a leading "/" would make originalPath read
  // the value as absolute.
  if (trash.topDirectory && Path::isStrictlyUnder(originalPath, *trash.topDirectory)) {
    recorded.remove_prefix(trash.topDirectory->size());
    while (recorded.starts_with('/')) {
      recorded.remove_prefix(1);
    }
  }
  return "[Trash Info]\nPath=" + percentEncoded(recorded) +
         "\nDeletionDate=" + localDateText(deletedAt) + "\n";
}

std::string fittingName(std::string_view name, std::string_view suffix) {
  const std::size_t reserved = suffix.size() + extension.size();
  if (name.size() + reserved <= maximumNameLength) {
    return std::string(name);
  }
  // With no suffix, the 10 bytes of ".trashinfo" leave 245 for the name. A suffix that uses up all
  // the room still leaves a limit of 1.
  const std::size_t limit = reserved < maximumNameLength ? maximumNameLength - reserved : 1;
  std::size_t length = limit;
  // name[length] is the first byte that would be dropped. While it is a continuation byte the cut
  // would split a character, so the cut moves back to where that character starts.
  while (length > 0 && isContinuationByte(name[length])) {
    --length;
  }
  // A name that is not UTF-8 may have no character boundary to cut at: cut at the limit then.
  return std::string(name.substr(0, length > 0 ? length : limit));
}

Reservation::~Reservation() {
  // keep() and moving from a reservation both leave the descriptor empty, so neither a kept nor a
  // moved-from reservation deletes the record.
  if (infoFolder_) {
    (void)unlinkInfo(infoFolder_.get(), fileName_);
  }
}

Result<Reservation> reserve(int infoFolder, std::string_view itemName, std::string_view text,
                            std::optional<FileOwner> owner) {
  std::string fileName = std::string(itemName) + std::string(extension);
  // O_EXCL makes the check for a free name and the creation one step, so two moves cannot both
  // claim the same name. On failure nothing is unlinked, as an existing file belongs to someone
  // else.
  const UniqueFd file(::openat(infoFolder, fileName.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file) {
    return Unexpected(PlatformError::posix(errno, "openat"));
  }
  // The reservation gets its own descriptor, so its cleanup still works after the caller closes
  // infoFolder.
  UniqueFd folder(::fcntl(infoFolder, F_DUPFD_CLOEXEC, 0));
  if (!folder) {
    // Saved first because the unlink may overwrite errno.
    const int error = errno;
    (void)unlinkInfo(infoFolder, fileName);
    return Unexpected(PlatformError::posix(error, "fcntl"));
  }
  // From here on the reservation owns the cleanup: each early return below destroys it, which
  // removes the file.
  Reservation reservation(std::move(folder), std::move(fileName));
  if (owner && ::fchown(file.get(), owner->user, owner->group) != 0) {
    return Unexpected(PlatformError::posix(errno, "fchown"));
  }
  if (Status written = FileSystem::writeAll(file.get(), text); !written) {
    return Unexpected(written.error());
  }
  return reservation;
}

std::string percentDecoded(std::string_view text) {
  const auto hexValue = [](char digit) -> int {
    if (digit >= '0' && digit <= '9') {
      return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
      return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
      return digit - 'A' + 10;
    }
    return -1;
  };
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t index = 0; index < text.size(); ++index) {
    // Both digits must lie inside the text: "%41" becomes "A", whereas "%4" at the end or "%zz" is
    // copied through unchanged.
    if (text[index] == '%' && index + 2 < text.size()) {
      const int high = hexValue(text[index + 1]);
      const int low = hexValue(text[index + 2]);
      if (high >= 0 && low >= 0) {
        decoded.push_back(static_cast<char>(high * 16 + low));
        index += 2;
        continue;
      }
    }
    decoded.push_back(text[index]);
  }
  return decoded;
}

std::optional<std::string> originalPath(std::string_view itemPath) {
  const std::string item = Path::standardize(itemPath);
  const std::optional<TrashDirectory> trash =
      FreedesktopTrash::forFilesFolder(Path::deletingLastComponent(item));
  if (!trash || item == "/") {
    return std::nullopt;
  }
  const Result<std::string> text = FileSystem::readFile(
      trash->infoFolder() + "/" + Path::lastComponent(item) + std::string(extension));
  if (!text) {
    return std::nullopt;
  }
  // The Path key of the [Trash Info] group.
  bool inGroup = false;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    if (line.starts_with('[')) {
      // Any other group header switches this off again, so a Path key in a foreign group is
      // ignored.
      inGroup = line == "[Trash Info]";
    } else if (inGroup && line.starts_with("Path=")) {
      std::string path = percentDecoded(line.substr(5));
      // Checked after decoding, so that an encoded "%00" is caught too; a C path call would stop
      // at that byte and see a shorter path.
      if (path.empty() || path.find('\0') != std::string::npos) {
        return std::nullopt;
      }
      if (!path.starts_with('/')) {
        // A relative value has meaning only against a volume's top folder.
        if (!trash->topDirectory) {
          return std::nullopt;
        }
        path = Path::appendingComponent(*trash->topDirectory, path);
      }
      return Path::standardize(path);
    }
  }
  return std::nullopt;
}

Status removeFor(std::string_view itemPath) {
  const std::string item = Path::standardize(itemPath);
  // Only the parent folder is resolved. Resolving the item as well would look up the record of a
  // link's target instead of the link's own.
  const std::optional<TrashDirectory> trash = FreedesktopTrash::forFilesFolder(
      FileSystem::resolvingSymlinks(Path::deletingLastComponent(item)));
  if (!trash || item == "/") {
    return {};
  }
  const UniqueFd root(::open(trash->root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root) {
    return Unexpected(PlatformError::posix(errno, "open"));
  }
  const UniqueFd info(
      ::openat(root.get(), "info", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!info) {
    return errno == ENOENT ? Status{} : Status(Unexpected(PlatformError::posix(errno, "openat")));
  }
  return unlinkInfo(info.get(), Path::lastComponent(item) + std::string(extension));
}

}  // namespace corvane::TrashInfoFile
