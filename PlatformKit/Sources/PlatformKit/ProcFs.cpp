/*
 * Reads facts about processes from a /proc tree and parses its text files. The functions taking a
 * root and a process id build the entry's path and read it, while the parsers work on text alone
 * and can be used without any file. Whatever is missing or malformed gives an empty result, not a
 * partial one; only the listing of processes reports an error. Each call reads afresh, so a
 * process may end between two calls about it.
 */
#include <algorithm>

#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/ProcFs.hpp>

namespace corvane::ProcFs {
namespace {

constexpr std::string_view deletedMark = " (deleted)";

// The upper limit keeps the cast from changing the value. 0 is let through because a parent id may
// be 0; callers that need a real process test for it themselves.
std::optional<std::int32_t> processIdentifier(std::string_view text) {
  const std::optional<std::uint64_t> value = KernelText::unsignedNumber(text);
  if (!value || *value > INT32_MAX) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*value);
}

std::string entryPath(std::string_view procRoot, std::int32_t pid) {
  std::string path(procRoot);
  path += '/';
  path += std::to_string(pid);
  return path;
}

std::string entryPath(std::string_view procRoot, std::int32_t pid, std::string_view file) {
  std::string path = entryPath(procRoot, pid);
  path += '/';
  path += file;
  return path;
}

}  // namespace

Result<std::vector<std::int32_t>> processIdentifiers(std::string_view procRoot) {
  Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(procRoot);
  if (!names) {
    return Unexpected(names.error());
  }
  std::vector<std::int32_t> pids;
  for (const std::string& name : *names) {
    // Names such as "meminfo" are not numbers and drop out here.
    const std::optional<std::int32_t> pid = processIdentifier(name);
    if (pid && *pid > 0) {
      pids.push_back(*pid);
    }
  }
  // A directory listing has no guaranteed order, so the ascending order is made here.
  std::sort(pids.begin(), pids.end());
  return pids;
}

std::optional<uid_t> owner(std::string_view procRoot, std::int32_t pid) {
  struct stat status {};
  if (::lstat(entryPath(procRoot, pid).c_str(), &status) != 0) {
    return std::nullopt;
  }
  return status.st_uid;
}

std::optional<std::string> executableLink(std::string_view procRoot, std::int32_t pid) {
  std::optional<std::string> target =
      FileSystem::destinationOfSymbolicLink(entryPath(procRoot, pid, "exe"));
  if (!target || target->empty()) {
    return std::nullopt;
  }
  // "/usr/bin/app (deleted)" becomes "/usr/bin/app", a path that may by now be absent or hold a
  // different program.
  if (target->ends_with(deletedMark)) {
    target->resize(target->size() - deletedMark.size());
  }
  return target;
}

std::optional<std::string> executablePath(std::string_view procRoot, std::int32_t pid) {
  const std::optional<std::string> link = executableLink(procRoot, pid);
  // A link text without a leading "/" would be resolved against the working directory of this
  // process, so it is refused.
  if (!link || link->empty() || link->front() != '/') {
    return std::nullopt;
  }
  return FileSystem::resolvingSymlinks(*link);
}

std::optional<UserIds> userIds(std::string_view procRoot, std::int32_t pid) {
  const Result<std::string> status = FileSystem::readFile(entryPath(procRoot, pid, "status"));
  if (!status) {
    return std::nullopt;
  }
  return parseUserIds(*status);
}

std::optional<UserIds> parseUserIds(std::string_view statusText) {
  std::optional<std::string_view> idsText;
  KernelText::forEachLine(statusText, [&](std::string_view line) {
    // Only the first matching line counts; the 4 characters cut off are the label with its colon.
    if (!idsText && line.starts_with("Uid:")) {
      idsText = line.substr(4);
    }
  });
  if (!idsText) {
    return std::nullopt;
  }
  std::vector<std::uint64_t> ids;
  for (const std::string_view field : KernelText::fields(*idsText)) {
    const std::optional<std::uint64_t> id = KernelText::unsignedNumber(field);
    // One bad field voids the whole line, and the limit keeps each id within 32 bits before the
    // cast below.
    if (!id || *id > UINT32_MAX) {
      return std::nullopt;
    }
    ids.push_back(*id);
  }
  // The real id comes first and the effective one second, so "Uid: 1000 0 0 0" gives real 1000 and
  // effective 0; further ids are checked but not returned.
  if (ids.size() < 2) {
    return std::nullopt;
  }
  return UserIds{static_cast<uid_t>(ids[0]), static_cast<uid_t>(ids[1])};
}

std::optional<std::int32_t> parentProcessIdentifier(std::string_view procRoot, std::int32_t pid) {
  const Result<std::string> stat = FileSystem::readFile(entryPath(procRoot, pid, "stat"));
  if (!stat) {
    return std::nullopt;
  }
  return parseParentProcessIdentifier(*stat);
}

std::optional<std::int32_t> parseParentProcessIdentifier(std::string_view statText) {
  const std::optional<StatLine> line = parseStatLine(statText);
  // fields[0] is the state and fields[1] the parent id, so two fields are the least that will do.
  if (!line || line->fields.size() < 2) {
    return std::nullopt;
  }
  return processIdentifier(line->fields[1]);
}

std::optional<StatLine> parseStatLine(std::string_view statText) {
  const std::size_t open = statText.find('(');
  // Searching from the end keeps a ")" inside the command: "12 (a) b) S 1" gives the command "a)
  // b" and the fields "S" and "1".
  const std::size_t close = statText.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  const std::optional<std::int32_t> pid =
      processIdentifier(KernelText::trimmed(statText.substr(0, open)));
  if (!pid) {
    return std::nullopt;
  }
  // Command and fields are views, so the text passed in must outlive the returned value.
  return StatLine{*pid, statText.substr(open + 1, close - open - 1),
                  KernelText::fields(KernelText::trimmed(statText.substr(close + 1)))};
}

std::optional<bool> parseIsKernelThread(std::string_view statText) {
  constexpr std::uint64_t kernelThreadFlag = 0x00200000;  // PF_KTHREAD
  const std::optional<StatLine> line = parseStatLine(statText);
  // The fields start at field 3 of the line, so field 9, the flags, is at index 9 - 3 = 6 and at
  // least 7 fields are needed.
  if (!line || line->fields.size() < 7) {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> flags = KernelText::unsignedNumber(line->fields[6]);
  if (!flags) {
    return std::nullopt;
  }
  return (*flags & kernelThreadFlag) != 0;
}

std::vector<std::int32_t> parseNamespaceIdentifiers(std::string_view statusText) {
  std::optional<std::string_view> idsText;
  // A line "NSpid: 4321 7" gives 4321 and 7, in the order written.
  KernelText::forEachLine(statusText, [&](std::string_view line) {
    if (!idsText && line.starts_with("NSpid:")) {
      idsText = line.substr(6);
    }
  });
  std::vector<std::int32_t> pids;
  if (!idsText) {
    return pids;
  }
  for (const std::string_view field : KernelText::fields(*idsText)) {
    const std::optional<std::int32_t> pid = processIdentifier(field);
    // Skipping a bad id would leave a shorter list whose first or last entry could be the wrong
    // one, so the whole list is given up.
    if (!pid || *pid <= 0) {
      return {};
    }
    pids.push_back(*pid);
  }
  return pids;
}

}  // namespace corvane::ProcFs
