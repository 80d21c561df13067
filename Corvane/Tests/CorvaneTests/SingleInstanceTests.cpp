// One running application per user: a later launch reaches the running one, which brings its
// window back, a socket left by a process that died does not stop the next start, and neither a
// runtime folder open to others nor a listener of another user is trusted.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "App/SingleInstance.hpp"
#include "AppTestSupport.hpp"

namespace corvane {
namespace {

// A later launch runs in a process of its own; a thread without an event loop stands for it.
std::future<SingleInstance::Role> launchElsewhere(const QString& path) {
  return std::async(std::launch::async, [path] {
    SingleInstance later(path);
    return later.claim();
  });
}

SingleInstance::Role waitFor(std::future<SingleInstance::Role>& role) {
  EXPECT_TRUE(testing::waitUntil(
      [&] { return role.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  return role.get();
}

TEST(SingleInstanceTests, ALaterLaunchAsksTheRunningOneForItsWindow) {
  const testing::TemporaryDirectory folder;
  const QString path = QString::fromStdString(folder / "corvane.socket");
  SingleInstance first(path);
  ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
  QSignalSpy reopened(&first, &SingleInstance::reopenRequested);

  auto later = launchElsewhere(path);
  EXPECT_EQ(waitFor(later), SingleInstance::Role::secondary);
  ASSERT_TRUE(testing::waitUntil([&] { return reopened.count() == 1; }));

  auto again = launchElsewhere(path);
  EXPECT_EQ(waitFor(again), SingleInstance::Role::secondary);
  ASSERT_TRUE(testing::waitUntil([&] { return reopened.count() == 2; }));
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
