/*
 * Turns mountinfo text into entries and answers which mount holds a path, and finds a block
 * device's label in a folder of links. Text flows from read through parse to parseLine, which
 * splits a line into views, checks its shape and numbers, and only then decodes the escaped texts.
 * The queries scan the entries in file order, and containing relies on that order to choose
 * between mounts on the same point. The label lookup uses no table, only a device number such as
 * an entry carries.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <dirent.h>
#include <memory>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/MountTable.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

// Runs of spaces give no empty fields. The views point into the line, so its text must outlive
// them.
std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (start < line.size()) {
    const size_t space = line.find(' ', start);
    const size_t end = space == std::string_view::npos ? line.size() : space;
    if (end > start) {
      fields.push_back(line.substr(start, end - start));
    }
    start = end + 1;
  }
  return fields;
}

// Succeeds only when the whole text is a number: "12a" fails because parsing stops early, and
// empty text fails as well.
template <typename Number>
bool parseNumber(std::string_view text, Number& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

bool isOctalDigit(char character) {
  return character >= '0' && character <= '7';
}

// The kernel writes space, tab, newline and backslash as "\" and three octal digits.
std::string decodeOctalEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t index = 0; index < text.size(); ++index) {
    // All three digits must be present, so a cut-off escape at the end is copied as it stands. For
    // "\040" the value is 0 * 64 + 4 * 8 + 0 = 32, a space.
    if (text[index] == '\\' && index + 3 < text.size() && isOctalDigit(text[index + 1]) &&
        isOctalDigit(text[index + 2]) && isOctalDigit(text[index + 3])) {
      const int value =
          (text[index + 1] - '0') * 64 + (text[index + 2] - '0') * 8 + (text[index + 3] - '0');
      // Three octal digits can reach 511; a value that does not fit a byte leaves the backslash as
      // plain text.
      if (value <= 0xFF) {
        out.push_back(static_cast<char>(value));
        index += 3;
        continue;
      }
    }
    out.push_back(text[index]);
  }
  return out;
}

bool parseHexByte(std::string_view digits, unsigned int& value) {
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  return error == std::errc() && end == digits.data() + digits.size();
}

// udev writes bytes outside its safe set as "\x" and two hex digits.
std::string decodeHexEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t index = 0; index < text.size(); ++index) {
    unsigned int value = 0;
    // Both characters must be hex digits: "\x20" becomes a space, while "\x2g" is copied
    // unchanged.
    if (text[index] == '\\' && index + 3 < text.size() && text[index + 1] == 'x' &&
        parseHexByte(text.substr(index + 2, 2), value)) {
      out.push_back(static_cast<char>(value));
      index += 3;
      continue;
    }
    out.push_back(text[index]);
  }
  return out;
}

std::optional<MountEntry> parseLine(std::string_view line) {
  const std::vector<std::string_view> fields = splitFields(line);
  // id parent major:minor root mount-point options [optional...] - type source super-options
  size_t separator = 6;
  // The number of optional fields varies, so the lone "-" has to be searched for from the seventh
  // field on. With one optional field it sits at index 7, the type at 8 and the source at 9.
  while (separator < fields.size() && fields[separator] != "-") {
    ++separator;
  }
  if (fields.size() < 6 || separator + 2 >= fields.size()) {
    return std::nullopt;
  }
  MountEntry entry;
  const std::string_view device = fields[2];
  const size_t colon = device.find(':');
  unsigned int major = 0;
  unsigned int minor = 0;
  if (!parseNumber(fields[0], entry.mountId) || !parseNumber(fields[1], entry.parentId) ||
      colon == std::string_view::npos || !parseNumber(device.substr(0, colon), major) ||
      !parseNumber(device.substr(colon + 1), minor)) {
    return std::nullopt;
  }
  // Packed the way the system packs st_dev, so the two can be compared directly.
  entry.device = makedev(major, minor);
  entry.root = decodeOctalEscapes(fields[3]);
  entry.mountPoint = decodeOctalEscapes(fields[4]);
  entry.fileSystemType = decodeOctalEscapes(fields[separator + 1]);
  entry.source = decodeOctalEscapes(fields[separator + 2]);
  return entry;
}

}  // namespace

MountTable MountTable::parse(std::string_view text) {
  std::vector<MountEntry> entries;
  size_t start = 0;
  while (start < text.size()) {
    const size_t newline = text.find('\n', start);
    const size_t end = newline == std::string_view::npos ? text.size() : newline;
    if (auto entry = parseLine(text.substr(start, end - start))) {
      entries.push_back(std::move(*entry));
    }
    // Steps over the newline; a last line without one ends at the text's size and is parsed too.
    start = end + 1;
  }
  return MountTable(std::move(entries));
}

Result<MountTable> MountTable::read(std::string_view path) {
  Result<std::string> text = FileSystem::readFile(path);
  if (!text) {
    return Unexpected(text.error());
  }
  return parse(*text);
}

// The result points into this table's entries, so it must not be used after the table is gone.
const MountEntry* MountTable::containing(std::string_view path) const {
  const MountEntry* best = nullptr;
  for (const MountEntry& entry : entries_) {
    const bool holds = entry.mountPoint == "/" ? !path.empty() && path.front() == '/'
                                               : Path::isEqualOrUnder(path, entry.mountPoint);
    // The >= lets a later entry replace an earlier one of equal length. For "/mnt/a/b", mounts at
    // "/", "/mnt" and "/mnt/a" have lengths 1, 4 and 6, and the last one wins.
    if (holds && (best == nullptr || entry.mountPoint.size() >= best->mountPoint.size())) {
      best = &entry;
    }
  }
  return best;
}

bool MountTable::hasMountPointAtOrUnder(std::string_view path) const {
  return std::any_of(entries_.begin(), entries_.end(), [path](const MountEntry& entry) {
    // Every mount point lies at or below "/", so for that path a single entry is enough.
    return path == "/" || Path::isEqualOrUnder(entry.mountPoint, path);
  });
}

// Compares the full type name exactly, so a FUSE type that is not listed, such as "fuse.sshfs",
// does not count as pseudo.
bool MountTable::isPseudoFileSystem(std::string_view fileSystemType) {
  static constexpr std::array<std::string_view, 29> pseudo = {
      "autofs",       "binfmt_misc", "bpf",        "cgroup",
      "cgroup2",      "configfs",    "debugfs",    "devpts",
      "devtmpfs",     "efivarfs",    "fusectl",    "hugetlbfs",
      "mqueue",       "nfsd",        "nsfs",       "proc",
      "pstore",       "ramfs",       "rpc_pipefs", "securityfs",
      "selinuxfs",    "squashfs",    "sysfs",      "tmpfs",
      "tracefs",      "fuse.portal", "fuse.lxcfs", "fuse.gvfsd-fuse",
      "fuse.snapfuse"};
  for (const std::string_view type : pseudo) {
    if (type == fileSystemType) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> fileSystemLabel(dev_t device, std::string_view labelFolder) {
  const std::string folder(labelFolder);
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(folder.c_str()), &::closedir);
  if (stream == nullptr) {
    return std::nullopt;
  }
  while (const dirent* entry = ::readdir(stream.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    struct stat status {};
    // Flags of 0 make fstatat follow the link to the device node; the link itself would never pass
    // the block device test. st_rdev is the device the node stands for, whereas st_dev would be
    // the file system that holds the node.
    if (::fstatat(::dirfd(stream.get()), entry->d_name, &status, 0) == 0 &&
        S_ISBLK(status.st_mode) && status.st_rdev == device) {
      return decodeHexEscapes(name);
    }
  }
  return std::nullopt;
}

}  // namespace corvane
