// One running application per user: a later launch reaches the running one, which brings its
// window back, and a socket left by a process that died does not stop the next start.
#include <QFileInfo>
#include <QSignalSpy>
#include <cstring>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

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

TEST(SingleInstanceTests, TheDefaultPlaceIsTheRuntimeFolder) {
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", "/run/user/4242");
  EXPECT_EQ(SingleInstance::defaultSocketPath(), QStringLiteral("/run/user/4242/corvane.socket"));
  qputenv("XDG_RUNTIME_DIR", "relative/folder");
  const QString fallback = SingleInstance::defaultSocketPath();
  EXPECT_TRUE(fallback.endsWith(QStringLiteral("/corvane.socket")));
  EXPECT_FALSE(fallback.startsWith(QStringLiteral("relative")));
  if (saved.isNull()) {
    qunsetenv("XDG_RUNTIME_DIR");
  } else {
    qputenv("XDG_RUNTIME_DIR", saved);
  }
}

}  // namespace
}  // namespace corvane
