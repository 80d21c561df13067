#include <cerrno>
#include <grp.h>
#include <string>
#include <unistd.h>

#include <sys/wait.h>

#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane::testing {
namespace {

void writeAll(int descriptor, const std::string& text) {
  size_t offset = 0;
  while (offset < text.size()) {
    const ssize_t written = ::write(descriptor, text.data() + offset, text.size() - offset);
    if (written <= 0) {
      return;
    }
    offset += static_cast<size_t>(written);
  }
}

}  // namespace

::testing::AssertionResult UnprivilegedChild::run(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) {
    return ::testing::AssertionFailure() << "pipe failed";
  }
  const pid_t child = ::fork();
  if (child < 0) {
    return ::testing::AssertionFailure() << "fork failed";
  }
  if (child == 0) {
    ::close(channel[0]);
    if (::geteuid() == 0) {
      const gid_t groups[] = {gid};
      if (::setgroups(1, groups) != 0 || ::setresgid(gid, gid, gid) != 0 ||
          ::setresuid(uid, uid, uid) != 0) {
        writeAll(channel[1], "cannot drop to the unprivileged user");
        ::_exit(2);
      }
    }
    std::string failure;
    try {
      failure = body();
    } catch (const std::exception& error) {
      failure = std::string("exception: ") + error.what();
    }
    writeAll(channel[1], failure);
    ::_exit(failure.empty() ? 0 : 1);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[512];
  for (;;) {
    const ssize_t count = ::read(channel[0], buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    report.append(buffer, static_cast<size_t>(count));
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "unprivileged child: " << (report.empty() ? "exited abnormally" : report);
}

}  // namespace corvane::testing
