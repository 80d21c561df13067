// One running application per user: a later launch reaches the running one, which brings its
// window back with the launch's activation token when that token is acceptable, a socket left by a
// process that died does not stop the next start, and neither a runtime folder open to others, a
// listener of another user nor an endless request is trusted.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <cerrno>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>

#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "App/SingleInstance.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

// A later launch runs in a process of its own; a thread without an event loop stands for it.
std::future<SingleInstance::Role> launchElsewhere(const QString& path,
                                                  const QByteArray& activationToken = {}) {
  return std::async(std::launch::async, [path, activationToken] {
    SingleInstance later(path);
    return later.claim(activationToken);
  });
}

// A client that sends `request` as it is and returns all it is answered until the end.
std::future<std::string> sendElsewhere(const QString& path, std::string request) {
  return std::async(std::launch::async, [name = path.toStdString(), request]() -> std::string {
    const UniqueFd client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.c_str(), name.size());
    const timeval patience{.tv_sec = 30, .tv_usec = 0};
    ::setsockopt(client.get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    if (::connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::send(client.get(), request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
      return "not sent";
    }
    std::string answer;
    char buffer[64];
    ssize_t length = 0;
    while ((length = ::recv(client.get(), buffer, sizeof buffer, 0)) > 0) {
      answer.append(buffer, static_cast<std::size_t>(length));
    }
    // A listener that hangs up on unread bytes resets the connection.
    return length == 0 || errno == ECONNRESET ? answer : "no end";
  });
}

template <typename Result>
Result waitFor(std::future<Result>& result) {
  EXPECT_TRUE(testing::waitUntil(
      [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  return result.get();
}

// The running instance, listening in a folder of its own.
struct RunningInstance {
  RunningInstance() { EXPECT_EQ(instance.claim(), SingleInstance::Role::primary); }

  // The token of the next request for the window, once it came; nothing when none comes.
  std::optional<QByteArray> nextRequest() {
    if (!testing::waitUntil([this] { return !reopened.isEmpty(); })) {
      return std::nullopt;
    }
    return reopened.takeFirst().at(0).toByteArray();
  }

  const testing::TemporaryDirectory folder;
  const QString path = QString::fromStdString(folder / "corvane.socket");
  SingleInstance instance{path};
  QSignalSpy reopened{&instance, &SingleInstance::reopenRequested};
};

TEST(SingleInstanceTests, ALaterLaunchAsksTheRunningOneForItsWindow) {
  RunningInstance first;

  auto later = launchElsewhere(first.path);
  EXPECT_EQ(waitFor(later), SingleInstance::Role::secondary);
  EXPECT_EQ(first.nextRequest(), QByteArray());

  auto again = launchElsewhere(first.path);
  EXPECT_EQ(waitFor(again), SingleInstance::Role::secondary);
  EXPECT_EQ(first.nextRequest(), QByteArray());
}

TEST(SingleInstanceTests, ALaterLaunchHandsOverItsActivationToken) {
  RunningInstance first;
  auto later = launchElsewhere(first.path, "host-4242-corvane-0_TIME1234");
  EXPECT_EQ(waitFor(later), SingleInstance::Role::secondary);
  EXPECT_EQ(first.nextRequest(), "host-4242-corvane-0_TIME1234");
}

TEST(SingleInstanceTests, AnUnacceptableTokenIsDroppedButTheWindowStillComesBack) {
  RunningInstance first;
  struct Case {
    const char* name;
    std::string request;
    // Nothing: no request for the window at all.
    std::optional<QByteArray> token;
  };
  const std::string longest(256, 'k');
  const std::vector<Case> cases{
      {"no token", "reopen\n", ""},
      {"the widest characters", "reopen !~\n", "!~"},
      {"the longest token", "reopen " + longest + "\n", QByteArray::fromStdString(longest)},
      {"one byte too long", "reopen " + longest + "k\n", ""},
      {"far too long", "reopen " + std::string(900, 'k') + "\n", ""},
      {"a space inside", "reopen to ken\n", ""},
      {"only a space", "reopen \n", ""},
      {"a tab", "reopen to\tken\n", ""},
      {"a control byte", "reopen to\x01ken\n", ""},
      {"a carriage return", "reopen token\r\n", ""},
      {"delete", "reopen token\x7f\n", ""},
      {"not ASCII", "reopen caf\xc3\xa9\n", ""},
      {"another command", "reopened\n", std::nullopt},
      {"a bare line", "\n", std::nullopt},
  };
  for (const Case& test : cases) {
    auto answer = sendElsewhere(first.path, test.request);
    EXPECT_EQ(waitFor(answer), test.token ? "ok\n" : "") << test.name;
    if (test.token) {
      EXPECT_EQ(first.nextRequest(), test.token) << test.name;
    }
    EXPECT_TRUE(first.reopened.isEmpty()) << test.name;
  }
}

TEST(SingleInstanceTests, AnEndlessRequestIsCutOff) {
  RunningInstance first;
  const std::string endless = "reopen " + std::string(4000, 'k');
  for (const std::string& request : {endless, endless + "\n"}) {
    auto answer = sendElsewhere(first.path, request);
    EXPECT_EQ(waitFor(answer), "");
  }
  EXPECT_TRUE(first.reopened.isEmpty());
  // Still listening.
  auto later = launchElsewhere(first.path, "token");
  EXPECT_EQ(waitFor(later), SingleInstance::Role::secondary);
  EXPECT_EQ(first.nextRequest(), "token");
}

TEST(SingleInstanceTests, ASocketLeftByADeadProcessIsReplaced) {
  const testing::TemporaryDirectory folder;
  const QString path = QString::fromStdString(folder / "corvane.socket");
  {
    // A socket bound and closed without removing its file, as a killed process leaves it.
    UniqueFd dead(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    ASSERT_EQ(::bind(dead.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(dead.get(), 1), 0);
  }
  ASSERT_TRUE(QFileInfo::exists(path));
  SingleInstance next(path);
  EXPECT_EQ(next.claim(), SingleInstance::Role::primary);
}

TEST(SingleInstanceTests, WithoutAPlaceToListenTheApplicationRunsAlone) {
  SingleInstance nowhere(QStringLiteral("/proc/no-such-folder/corvane.socket"));
  EXPECT_EQ(nowhere.claim(), SingleInstance::Role::alone);
  SingleInstance unnamed(QString{});
  EXPECT_EQ(unnamed.claim(), SingleInstance::Role::alone);
}

TEST(SingleInstanceTests, TheDefaultPlaceIsTheRuntimeFolderOnlyWhenItIsPrivate) {
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  const testing::TemporaryDirectory root;
  const std::string runtime = root.makeFolder("runtime", 0700);
  const std::string open = root.makeFolder("open", 0755);
  const std::string link = root.makeLink("link", runtime);
  const std::string others = root.makeFolder("others", 0700);
  const bool isRoot = ::geteuid() == 0;
  if (isRoot) {
    ASSERT_EQ(
        ::chown(others.c_str(), testing::UnprivilegedChild::uid, testing::UnprivilegedChild::gid),
        0);
  }
  const QString fallback = QDir::tempPath() + QStringLiteral("/corvane-") +
                           QString::number(static_cast<qulonglong>(::getuid())) +
                           QStringLiteral("/corvane.socket");
  struct Case {
    const char* name;
    std::string runtimeFolder;
    bool isUsed;
  };
  std::vector<Case> cases{{"private", runtime, true},
                          {"open to others", open, false},
                          {"a link to a private folder", link, false},
                          {"missing", root / "missing", false},
                          {"relative", "relative/folder", false},
                          {"empty", "", false}};
  if (isRoot) {
    cases.push_back({"another user's", others, false});
  }
  for (const Case& test : cases) {
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(test.runtimeFolder));
    const QString expected =
        test.isUsed ? QString::fromStdString(test.runtimeFolder + "/corvane.socket") : fallback;
    EXPECT_EQ(SingleInstance::defaultSocketPath().toStdString(), expected.toStdString())
        << test.name;
  }
  // The fallback folder is made private to the user.
  struct stat status {};
  EXPECT_EQ(::lstat(QFile::encodeName(QFileInfo(fallback).path()).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  if (saved.isNull()) {
    qunsetenv("XDG_RUNTIME_DIR");
  } else {
    qputenv("XDG_RUNTIME_DIR", saved);
  }
}

TEST(SingleInstanceTests, AListenerOfAnotherUserIsNeitherAskedNorReplaced) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "acting as another user needs root";
  }
  const testing::TemporaryDirectory folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  const std::string path = folder / "corvane.socket";
  // Root listens; the launch below runs as another user and reaches it.
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(::listen(listener.get(), 4), 0);

  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    SingleInstance later(QString::fromStdString(path));
    const SingleInstance::Role role = later.claim();
    return role == SingleInstance::Role::alone ? std::string{}
                                               : "role " + std::to_string(static_cast<int>(role));
  }));

  // The launch connected and hung up without a word; the listener's socket stays.
  UniqueFd served(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  ASSERT_TRUE(served) << "the launch never reached the listener";
  char received[16] = {};
  EXPECT_EQ(::recv(served.get(), received, sizeof received, 0), 0) << received;
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
}

}  // namespace
}  // namespace corvane
