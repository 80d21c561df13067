/*
 * Finds the install folder from the program's path, makes a staging folder beside it and swaps the
 * two names once the staging folder has been filled. The calls belong in that order, and replace()
 * uses up the staging folder whether it succeeds or fails.
 */
#include "Services/Update/UpdateInstaller.hpp"

#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <stdlib.h>
#include <string_view>
#include <unistd.h>

#include <sys/stat.h>

namespace corvane::UpdateInstaller {
namespace {

constexpr std::string_view programSuffix = "/bin/corvane";

void removeTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);  // never follows a link
}

std::string parentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Expected<std::string, Failure> installFolder(const std::string& executable) {
  if (!executable.starts_with('/') || !executable.ends_with(programSuffix)) {
    return Unexpected(Failure::unsupportedInstall);
  }
  // "/home/u/app/bin/corvane" less the 12 characters of the suffix leaves "/home/u/app";
  // "/bin/corvane" leaves nothing and is refused below.
  const std::string folder = executable.substr(0, executable.size() - programSuffix.size());
  struct stat status {};
  // lstat looks at the name itself, so a link to a folder is not taken for a folder.
  if (folder.empty() || ::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != ::getuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return Unexpected(Failure::unsupportedInstall);
  }
  return folder;
}

Expected<std::string, Failure> makeStagingFolder(const std::string& installFolder) {
  std::string pattern = parentOf(installFolder) + "/.corvane-update-XXXXXX";
  // mkdtemp writes the chosen name over the X's in `pattern`, which is then the result.
  if (::mkdtemp(pattern.data()) == nullptr) {
    return Unexpected(Failure::swapFailed);
  }
  return pattern;
}

Expected<void, Failure> replace(const std::string& installFolder, const std::string& staging) {
  struct stat program {};
  const std::string newProgram = staging + "/" + programPath;
  if (::lstat(newProgram.c_str(), &program) != 0 || !S_ISREG(program.st_mode) ||
      (program.st_mode & S_IXUSR) == 0) {
    removeTree(staging);
    return Unexpected(Failure::invalidUpdate);
  }
  // The old mode must be read before the exchange; afterwards this name leads to the new folder
  // with its private 0700 mode.
  struct stat old {};
  if (::lstat(installFolder.c_str(), &old) != 0 || !S_ISDIR(old.st_mode)) {
    removeTree(staging);
    return Unexpected(Failure::unsupportedInstall);
  }
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, installFolder.c_str(), RENAME_EXCHANGE) !=
      0) {
    removeTree(staging);
    return Unexpected(Failure::swapFailed);
  }
  // The staging name now holds the old install.
  ::chmod(installFolder.c_str(), old.st_mode & 07777);
  removeTree(staging);
  return {};
}

}  // namespace corvane::UpdateInstaller
