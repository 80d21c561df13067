/*
 * Locates the installed helper's files, checks that the units describe exactly this installation,
 * and derives a fingerprint of the build. at() computes the paths from the resolved root,
 * configurationAvailable() inspects the files behind them, and bundledServiceFingerprint() hashes
 * them once that check has passed. Nothing is cached, so each call reads the disk again.
 */
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>

#include <PlatformKit/Sha256.hpp>
#include <UninstallHelperClient/HelperInstallation.hpp>
#include <UninstallHelperIPC/UninstallHelperEndpoint.hpp>
#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

namespace corvane {
namespace {

constexpr std::string_view unitFolder = "lib/systemd/system/";

std::optional<std::string> realPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) {
    return std::nullopt;
  }
  return std::string(resolved);
}

// A regular file whose path has no link in it and no "." or "..".
bool isPlainFile(const std::string& path) {
  struct stat status {};
  // realPath() gives nothing for a missing path, which never equals a string, so a missing file
  // fails here before lstat.
  return realPath(path) == path && ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<std::string> contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::ostringstream buffer;
  buffer << file.rdbuf();
  // An empty file sets failbit on `buffer`, not badbit on `file`, so it yields an empty string and
  // not nothing.
  if (file.bad()) {
    return std::nullopt;
  }
  return std::move(buffer).str();
}

// The lines of `text` that begin with `prefix`.
std::vector<std::string> linesStartingWith(const std::string& text, std::string_view prefix) {
  std::vector<std::string> found;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (line.starts_with(prefix)) {
      found.push_back(line);
    }
  }
  return found;
}

}  // namespace

std::optional<HelperInstallation> HelperInstallation::at(std::string_view root,
                                                         std::string_view serviceName) {
  const std::optional<std::string> resolved = realPath(std::string(root));
  if (!resolved) {
    return std::nullopt;
  }
  // The root "/" already ends in a slash; adding one would give "//lib/..." and fail the
  // comparison in isPlainFile(). With "/opt/app" the socket unit is "/opt/app/lib/systemd/system/"
  // + service + ".socket".
  const std::string base = *resolved == "/" ? std::string("/") : *resolved + "/";
  const std::string units = base + std::string(unitFolder) + std::string(serviceName);
  return HelperInstallation{*resolved, units + ".socket", units + ".service",
                            base + std::string(UninstallHelperTrust::helperExecutableInRoot)};
}

bool HelperInstallation::configurationAvailable(std::string_view serviceName,
                                                std::string_view root) {
  const std::optional<HelperInstallation> installation = at(root, serviceName);
  if (!installation || !isPlainFile(installation->socketUnit) ||
      !isPlainFile(installation->serviceUnit) || !isPlainFile(installation->helper) ||
      ::access(installation->helper.c_str(), X_OK) != 0) {
    return false;
  }
  const std::optional<std::string> socketUnit = contents(installation->socketUnit);
  const std::optional<std::string> serviceUnit = contents(installation->serviceUnit);
  if (!socketUnit || !serviceUnit) {
    return false;
  }
  const UninstallHelperEndpoint endpoint{std::string(serviceName), {}, {}};
  // Comparing whole vectors demands one matching line and no other: a second "ListenStream=", an
  // "ExecStartPre=" or a trailing space makes the configuration unavailable.
  return linesStartingWith(*socketUnit, "ListenStream=") ==
             std::vector<std::string>{"ListenStream=" + endpoint.socketPath()} &&
         linesStartingWith(*serviceUnit, "Exec") ==
             std::vector<std::string>{"ExecStart=" + installation->helper};
}

std::optional<std::string> HelperInstallation::bundledServiceFingerprint(
    std::string_view serviceName, std::string_view root) {
  if (!configurationAvailable(serviceName, root)) {
    return std::nullopt;
  }
  const std::optional<HelperInstallation> installation = at(root, serviceName);
  struct stat status {};
  if (!installation || ::lstat(installation->helper.c_str(), &status) != 0) {
    return std::nullopt;
  }
  Sha256 digest;
  for (const std::string* path :
       {&installation->socketUnit, &installation->serviceUnit, &installation->helper}) {
    // The 0 byte marks where one file ends, so moving bytes from the end of one file to the start
    // of the next changes the digest. The explicit length 1 is needed because "\0" alone would
    // make an empty view.
    if (path != &installation->socketUnit) {
      digest.update(std::string_view("\0", 1));
    }
    const std::optional<std::string> bytes = contents(*path);
    if (!bytes) {
      return std::nullopt;
    }
    digest.update(*bytes);
  }
  // Device and inode tell apart two helper files with the same bytes, so a copy put in place as a
  // new inode counts as another build.
  return "v1:" + digest.finishHex() + ":" +
         std::to_string(static_cast<std::int64_t>(status.st_dev)) + ":" +
         std::to_string(static_cast<std::uint64_t>(status.st_ino));
}

}  // namespace corvane
