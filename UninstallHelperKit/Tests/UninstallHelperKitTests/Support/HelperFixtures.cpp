/*
 * Builds the file tree a move works on, reads back what it left, and runs outside commands. Setup
 * problems are reported as failed expectations and do not throw, so a helper still returns a value
 * and the test goes on. MoveFixture lays out the folders first; addBundle then places an
 * application in them, and request captures it from there. Giving folders to another user and
 * running commands as one both need root.
 */
#include "HelperFixtures.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <PlatformKit/FileSystem.hpp>
#include <UninstallHelperCore/UninstallEngine.hpp>

namespace corvane {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// failure type.
void PrintTo(const UninstallCoreFailure& failure, std::ostream* stream) {
  *stream << failure.code;
  if (failure.errorNumber) {
    *stream << " (errno " << *failure.errorNumber << ")";
  }
}

}  // namespace corvane

namespace corvane::testing {
namespace {

// The owner changes first because chown can clear set-id bits; the chmod after it settles the
// final mode.
void handTo(const std::string& path, uid_t user, gid_t group, mode_t mode) {
  EXPECT_EQ(::chown(path.c_str(), user, group), 0) << path;
  EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

}  // namespace

// The executable's name must match the program that writeBundle puts in "Contents/MacOS".
PropertyValue::Dictionary applicationInfo(std::string_view identifier) {
  return PropertyValue::Dictionary{{"CFBundleIdentifier", PropertyValue(identifier)},
                                   {"CFBundleExecutable", PropertyValue("Viewer")},
                                   {"CFBundlePackageType", PropertyValue("APPL")}};
}

std::string writeBundle(const std::string& folder, std::string_view name,
                        const PropertyValue::Dictionary& info, PropertyList::Format format) {
  const std::string bundle = folder + "/" + std::string(name);
  EXPECT_TRUE(FileSystem::createDirectories(bundle + "/Contents/MacOS", 0755).hasValue());
  // If serializing fails, the expectation below records it and an empty Info.plist is still
  // written.
  const Result<std::string> encoded = PropertyList::serialize(PropertyValue(info), format);
  EXPECT_TRUE(encoded.hasValue());
  EXPECT_TRUE(
      FileSystem::writeAtomically(bundle + "/Contents/Info.plist", encoded.valueOr(""), 0644)
          .hasValue());
  EXPECT_TRUE(FileSystem::writeAtomically(bundle + "/Contents/MacOS/Viewer", "#!/bin/sh\n", 0755)
                  .hasValue());
  return bundle;
}

MoveFixture::MoveFixture() {
  ::chmod(root_.path().c_str(), 0755);
  root_.makeFolder("Applications", 0755);
  root_.makeFolder("anchor", 0700);
  // Parents come before children and each level is listed by itself. Creating just the deepest
  // folder would leave the levels between owned by root, and the user could not work in them.
  for (const std::string& folder :
       {home(), home() + "/.local", home() + "/.local/share", trash(), trashFiles(), trashInfo()}) {
    EXPECT_TRUE(FileSystem::createDirectories(folder, 0700).hasValue()) << folder;
    handTo(folder, user, group, 0700);
  }
}

// Only the path is composed; the constructor makes the anchor but neither of the two folders below
// it.
std::string MoveFixture::staging() const {
  return anchor() + "/" + std::string(TrustedUninstallContext::productionServiceIdentifier) +
         "/staging";
}

TrustedUninstallContext MoveFixture::context() const {
  // The fields are filled by position, and home, applications and anchor are all strings here, so
  // a change in their order could compile and still mix them up.
  return TrustedUninstallContext{user,
                                 home(),
                                 applications(),
                                 anchor(),
                                 std::string(TrustedUninstallContext::productionServiceIdentifier),
                                 ::geteuid(),
                                 false};
}

std::string MoveFixture::addBundle(std::string_view name, std::string_view identifier,
                                   std::optional<std::string> folder) const {
  return writeBundle(folder.value_or(applications()), name, applicationInfo(identifier));
}

UninstallRequest MoveFixture::request(std::string_view name) const {
  // The bundle must already be in place, and changes made to it after this call are not in the
  // captured request.
  const CoreExpected<UninstallRequest> captured =
      UninstallEngine::captureRequest(applications() + "/" + std::string(name));
  EXPECT_TRUE(captured.hasValue()) << (captured ? "" : captured.error().code);
  return captured.valueOr(UninstallRequest{});
}

nlohmann::json readJournal(const std::string& path) {
  const Result<std::string> text = FileSystem::readFile(path);
  if (!text) {
    ADD_FAILURE() << "no journal at " << path;
    return nullptr;
  }
  // With exceptions turned off, bad JSON gives a discarded value, which then fails the object
  // check below.
  nlohmann::json journal = nlohmann::json::parse(*text, nullptr, false);
  EXPECT_TRUE(journal.is_object()) << *text;
  return journal;
}

std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names =
      FileSystem::contentsOfDirectory(folder).valueOr(std::vector<std::string>{});
  // Directory order is unspecified, so sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

FileStatus statusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  // The mask removes the file type bits: a regular file's 0100644 becomes 0644.
  return FileStatus{status.st_uid, status.st_mode & 07777};
}

CommandOutput runCommand(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, std::optional<uid_t> user) {
  int channel[2];
  // Close-on-exec shuts both pipe ends in the command, while the copies dup2 makes on standard
  // output and error stay open.
  if (::pipe2(channel, O_CLOEXEC) != 0) {
    return {};
  }
  // Both pointer arrays are built before the fork, since allocating in the child of a threaded
  // process could deadlock. They point into the caller's strings, which outlive the call.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  envp.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(channel[1], STDOUT_FILENO);
    ::dup2(channel[1], STDERR_FILENO);
    if (user) {
      // The groups go first and the user id last, because giving up root's user id also gives up
      // the right to change groups. User 65534 gets group 65534 alone. Exit status 126 means this
      // step failed, 127 that the program could not be run.
      const gid_t groups[] = {static_cast<gid_t>(*user)};
      if (::setgroups(1, groups) != 0 || ::setresgid(*user, *user, *user) != 0 ||
          ::setresuid(*user, *user, *user) != 0) {
        ::_exit(126);
      }
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(channel[1]);
  CommandOutput result;
  char buffer[4096];
  // The parent has closed its write end, so the read ends once no process holds the pipe open.
  // Reading comes before waiting, or a command with more output than the pipe holds would block
  // forever.
  for (;;) {
    const ssize_t count = ::read(channel[0], buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    result.output.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A command that exits with 3 gives 3; one killed by a signal gives -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool addAccessListEntry(const std::string& path, std::string_view entry, std::string* why) {
  constexpr const char* program = "/usr/bin/setfacl";
  if (::access(program, X_OK) != 0) {
    *why = "setfacl is not installed";
    return false;
  }
  // The path is passed as an argument of its own without a shell, so spaces in it need no quoting.
  const CommandOutput result = runCommand({program, "-m", std::string(entry), path});
  if (result.status != 0) {
    *why = "setfacl failed: " + result.output;
    return false;
  }
  return true;
}

}  // namespace corvane::testing
