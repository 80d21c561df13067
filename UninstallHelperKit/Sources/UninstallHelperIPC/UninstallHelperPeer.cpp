/*
 * Joins the kernel's credentials for a connected socket with what /proc says about that process.
 * The process id from the socket picks the folder below the proc root; the start time is read
 * there, the running program is compared with the client's, and the start time is read again. Any
 * step that fails ends the check with one of two codes, so a peer is only built when they all
 * hold.
 */
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>

#include <PlatformKit/ProcFs.hpp>
#include <UninstallHelperIPC/UninstallHelperPeer.hpp>

namespace corvane {
namespace {

// The start time is field 22 of the stat line; the parsed fields begin with field 3.
constexpr std::size_t startTimeField = 22 - 3;

Unexpected<UninstallHelperFailure> failure(std::string_view code) {
  return Unexpected(UninstallHelperFailure{std::string(code)});
}

std::string processFile(std::string_view procRoot, std::int32_t pid, std::string_view name) {
  return std::string(procRoot) + "/" + std::to_string(pid) + "/" + std::string(name);
}

std::optional<std::uint64_t> readStartTime(std::string_view procRoot, std::int32_t pid) {
  std::ifstream file(processFile(procRoot, pid, "stat"));
  std::stringstream text;
  text << file.rdbuf();
  const std::string line = text.str();
  const std::optional<ProcFs::StatLine> parsed = ProcFs::parseStatLine(line);
  // The index is 22 - 3 = 19, so the line must have at least 20 parsed fields before it may be
  // used.
  if (!parsed || parsed->pid != pid || parsed->fields.size() <= startTimeField) {
    return std::nullopt;
  }
  const std::string_view field = parsed->fields[startTimeField];
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // from_chars stops without an error at the first character that is no digit, so "123x" is caught
  // only by comparing the end. An overflowing number sets the error.
  if (error != std::errc() || end != field.data() + field.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

Expected<UninstallHelperPeer, UninstallHelperFailure> UninstallHelperPeer::verify(
    int socket, std::string_view clientExecutable, std::string_view procRoot) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
      length != sizeof credentials || credentials.pid <= 0) {
    return failure(UninstallHelperFailure::callerInvalid);
  }
  const std::optional<std::uint64_t> before = readStartTime(procRoot, credentials.pid);
  if (!before) {
    return failure(UninstallHelperFailure::callerInvalid);
  }
  struct stat program {};
  struct stat expected {};
  const std::string executable = processFile(procRoot, credentials.pid, "exe");
  // stat follows the exe link, so this is the identity of the running program's file and not of
  // the link.
  if (::stat(executable.c_str(), &program) != 0) {
    return failure(UninstallHelperFailure::callerInvalid);
  }
  if (::stat(std::string(clientExecutable).c_str(), &expected) != 0 ||
      program.st_dev != expected.st_dev || program.st_ino != expected.st_ino) {
    return failure(UninstallHelperFailure::signatureInvalid);
  }
  // An empty second reading also differs from `before`, so a process that ended in the meantime is
  // refused too.
  if (readStartTime(procRoot, credentials.pid) != before) {
    return failure(UninstallHelperFailure::callerInvalid);
  }
  return UninstallHelperPeer{credentials.pid, credentials.uid, *before};
}

}  // namespace corvane
