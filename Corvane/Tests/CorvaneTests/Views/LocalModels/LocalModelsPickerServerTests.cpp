// The picker over the real manager while no server answers and this build cannot download one:
// it says how to install the server, offers no choice, and once the user's own server (the fake
// one, on a loopback port found through port 0) answers, "Check again" lists its models.
#include <QCoreApplication>
#include <QVariantMap>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <PlatformKit/ChildProcess.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/ScopedEnvironment.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Views/LocalModels/LocalModelsPickerModel.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// A loopback port that nothing listens on: bound by this socket, which refuses connections.
struct ReservedPort {
  UniqueFd socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  int port = 0;

  ReservedPort() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port = ntohs(address.sin_port);
    }
  }
};

// Runs the main queue and Qt's events until `done` holds or ten seconds passed.
bool runUntil(MainQueue& queue, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    queue.drain();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(LocalModelsPickerServerTests, WithoutADownloadTheUserInstallsTheServerAndChecksAgain) {
  const testing::TemporaryDirectory folder;
  const std::string tags = folder.writeFile(
      "tags.json",
      R"({"models":[{"name":"qwen3.5:2b","size":3000000000},{"name":"phi4:latest"}]})");
  const testing::ScopedEnvironment tagsVariable("FAKE_OLLAMA_TAGS", tags);
  ReservedPort reserved;
  ASSERT_NE(reserved.port, 0);
  const std::string address = "127.0.0.1:" + std::to_string(reserved.port);

  MainQueue queue(std::make_shared<SystemClock>());
  int prepared = 0;
  OllamaModelManager manager(
      OllamaModelManager::Settings{.prepareRuntime = [&prepared](auto&&...) { ++prepared; }},
      queue);
  OllamaServerSource source = OllamaServerSource::none;
  LocalModelsPickerModel model(manager, nullptr, [&source] { return source; });
  model.setEndpoint(QString::fromStdString("http://" + address + "/v1"));

  model.refresh();
  ASSERT_TRUE(runUntil(queue, [&] { return !model.isRefreshing(); }));
  EXPECT_TRUE(model.serviceMissing());
  EXPECT_TRUE(model.serverInstallNeeded());
  EXPECT_EQ(model.serverNoticeKey(), QStringLiteral("settings.local_install_self"));
  // Nothing can be chosen: every choice would need a server first.
  for (const LocalModelPickerRow& row : model.rows()) {
    EXPECT_FALSE(row.buttonEnabled);
  }
  EXPECT_TRUE(model.acceptableCustomModel(QStringLiteral("llama3.2:3b")).isEmpty());
  model.choose(QStringLiteral("qwen3.5:2b"));
  queue.drain();
  EXPECT_EQ(prepared, 0);

  // The same sheet with a download built in, or with a program that only needs starting.
  source = OllamaServerSource::download;
  model.present(manager.state());
  EXPECT_EQ(model.serverNoticeKey(), QStringLiteral("settings.local_server_download_hint"));
  EXPECT_FALSE(model.serverInstallNeeded());
  source = OllamaServerSource::installedProgram;
  model.present(manager.state());
  EXPECT_EQ(model.serverNoticeKey(), QStringLiteral("settings.local_service_starts"));
  source = OllamaServerSource::none;
  model.refresh();
  ASSERT_TRUE(runUntil(queue, [&] { return !model.isRefreshing(); }));
  ASSERT_TRUE(model.serverInstallNeeded());

  // The user starts a server of their own on that port, and checks again.
  reserved.socket.reset();
  const std::vector<std::string> command = {CORVANE_FAKE_OLLAMA, "serve"};
  const std::optional<std::map<std::string, std::string>> environment =
      ChildProcess::currentEnvironment({{"OLLAMA_HOST", address}});
  const std::optional<std::string> inherited;
  const UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  auto server = ChildProcess::spawn({command, environment, inherited, null.get(), null.get()});
  ASSERT_TRUE(server.hasValue());
  // "Check again" until the server has come up; the notice stays while each check runs.
  ASSERT_TRUE(runUntil(queue, [&] {
    if (!model.isRefreshing() && model.serverInstallNeeded()) {
      model.refresh();
      EXPECT_TRUE(model.serverInstallNeeded()) << "the notice stays while checking";
      EXPECT_FALSE(model.serviceMissing());
    }
    return !model.isRefreshing() && !model.serverInstallNeeded();
  }));
  EXPECT_FALSE(model.serviceMissing());
  EXPECT_TRUE(model.serverNoticeKey().isEmpty());
  // Its models are listed (after the owner check, which finds the user's own process) and can be
  // used; the one installed outside the recommendations gets a row of its own.
  const QList<LocalModelPickerRow> rows = model.rows();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_TRUE(rows[1].installed);
  EXPECT_EQ(rows[3].name, QStringLiteral("phi4:latest"));
  for (const LocalModelPickerRow& row : rows) {
    EXPECT_TRUE(row.buttonEnabled);
  }
  server->terminate();
  server->waitForExit(5s);
}

}  // namespace
}  // namespace corvane
