/*
 * Places a dump in the product folder, creating that folder on the way, and formats UTC times for
 * its text. The write function gets its path from location and gives up silently when
 * isTrustedLocation refuses it. An empty dataHome moves the dump to the temporary folder and turns
 * on the ownership check.
 */
#include <ctime>
#include <unistd.h>

#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/ScanDumpFile.hpp>

namespace corvane::ScanDumpFile {
namespace {

bool usesTemporaryFolder(const PlatformContext& context) {
  return context.dataHome.empty();
}

// Uses lstat so that a link put in the folder's place fails the directory test instead of being
// followed. Mode 0755 passes; 0775 fails for its group write bit.
bool isPrivateFolder(const std::string& folder) {
  struct stat status {};
  return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// `date` in UTC to the whole second, any fraction dropped toward the earlier second.
std::string utcText(Clock::WallTime date, const char* pattern) {
  // Flooring matters before 1970: half a second before the epoch becomes -1, where plain
  // truncation would give 0.
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
  std::tm parts{};
  ::gmtime_r(&seconds, &parts);
  char text[64] = {};
  std::strftime(text, sizeof text, pattern, &parts);
  return text;
}

}  // namespace

std::string location(const PlatformContext& context, std::string_view fileName) {
  const std::string folder =
      usesTemporaryFolder(context)
          ? Path::appendingComponent(context.temporaryDirectory, PlatformContext::productFolderName)
          : context.productDataFolder();
  (void)FileSystem::createDirectories(folder, 0700);
  return Path::appendingComponent(folder, fileName);
}

bool isTrustedLocation(const PlatformContext& context, const std::string& file) {
  return !usesTemporaryFolder(context) || isPrivateFolder(Path::deletingLastComponent(file));
}

void write(const PlatformContext& context, std::string_view fileName, std::string_view text) {
  const std::string file = location(context, fileName);
  // Checked after location has run, because creating the folder may have failed or found one that
  // another user made.
  if (!isTrustedLocation(context, file)) {
    return;
  }
  (void)FileSystem::writeAtomically(file, text, 0600);
}

std::string utcDescription(Clock::WallTime date) {
  return utcText(date, "%Y-%m-%d %H:%M:%S +0000");
}

std::string utcInternetDateTime(Clock::WallTime date) {
  return utcText(date, "%Y-%m-%dT%H:%M:%SZ");
}

}  // namespace corvane::ScanDumpFile
