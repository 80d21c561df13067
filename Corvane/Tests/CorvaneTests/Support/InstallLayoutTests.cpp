// The application as installed: `cmake --install` of this build into a temporary DESTDIR with the
// prefix /usr holds the program, its desktop entry, its icon in every size and its AppStream
// metadata, the privileged helper with its systemd units and polkit action, and nothing else;
// the files pass the desktop's validators and name one another; and
// the installed program starts from there, also with the source and build folders out of sight.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <PlatformKit/DesktopEntryIndex.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <TestSupport/IsolatedMountChild.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "AppTestSupport.hpp"
#include "ApplicationProcess.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

const std::string appId(PlatformContext::bundleIdentifier);
constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

struct CommandResult {
  bool finished = false;
  int exitCode = -1;
  std::string output;  // standard output and error together
};

CommandResult run(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  CommandResult result;
  result.finished =
      process.waitForFinished(120'000) && process.exitStatus() == QProcess::NormalExit;
  result.exitCode = process.exitCode();
  result.output = process.readAll().toStdString();
  return result;
}

// Installs this build below `root` with the prefix /usr; the installed tree is `root`/usr.
void install(const testing::TemporaryDirectory& root) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DESTDIR"), QString::fromStdString(root.path()));
  const CommandResult result = run(QStringLiteral(CORVANE_CMAKE_COMMAND),
                                   {QStringLiteral("--install"), QStringLiteral(CORVANE_BUILD_DIR),
                                    QStringLiteral("--prefix"), QStringLiteral("/usr")},
                                   environment);
  ASSERT_TRUE(result.finished && result.exitCode == 0) << result.output;
}

// Every file below `folder`, relative to it.
std::set<std::string> filesBelow(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) {
      files.insert(fs::relative(entry.path(), folder).string());
    }
  }
  return files;
}

std::string iconPicture(int size) {
  const std::string side = std::to_string(size);
  return "share/icons/hicolor/" + side + "x" + side + "/apps/" + appId + ".png";
}

TEST(InstallLayoutTests, AnInstallHoldsTheProgramItsDesktopEntryIconAndMetadataOnly) {
  const testing::TemporaryDirectory root;
  ASSERT_NO_FATAL_FAILURE(install(root));
  const fs::path usr = root / "usr";

  std::set<std::string> expected = {
      "bin/corvane",
      "libexec/corvane-uninstall-helper",
      "lib/systemd/system/" + appId + ".uninstall-helper.socket",
      "lib/systemd/system/" + appId + ".uninstall-helper.service",
      "share/polkit-1/actions/" + appId + ".uninstall-helper.policy",
      "share/applications/" + appId + ".desktop",
      "share/metainfo/" + appId + ".metainfo.xml",
      "share/icons/hicolor/scalable/apps/" + appId + ".svg",
  };
  for (const int size : iconSizes) {
    expected.insert(iconPicture(size));
  }
  EXPECT_EQ(filesBelow(usr), expected);
  EXPECT_NE(fs::status(usr / "bin/corvane").permissions() & fs::perms::others_exec,
            fs::perms::none);
  for (const int size : iconSizes) {
    const QImage picture(QString::fromStdString(usr / iconPicture(size)));
    EXPECT_EQ(picture.size(), QSize(size, size)) << iconPicture(size);
    EXPECT_TRUE(picture.hasAlphaChannel()) << iconPicture(size);
  }

  // The entry starts the installed program, and a process of it counts as the application.
  const DesktopEntryIndex index({usr / "share/applications"}, {usr / "bin"});
  const auto entry = index.entryForExecutable((usr / "bin/corvane").string());
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->id, appId);
  EXPECT_EQ(entry->name, "Corvane");
  EXPECT_TRUE(entry->isVisible());
  EXPECT_TRUE(entry->localizedNames.contains("zh_CN"));
  std::ifstream entryFile(usr / ("share/applications/" + appId + ".desktop"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(entryFile, line);) {
    lines.push_back(line);
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Icon=" + appId), lines.end());
}

TEST(InstallLayoutTests, TheInstalledDesktopEntryAndMetadataPassTheirValidators) {
  const testing::TemporaryDirectory root;
  ASSERT_NO_FATAL_FAILURE(install(root));
  const std::string usr = root / "usr";

  const CommandResult entry =
      run(QStringLiteral("desktop-file-validate"),
          {QString::fromStdString(usr + "/share/applications/" + appId + ".desktop")});
  EXPECT_TRUE(entry.finished && entry.exitCode == 0) << entry.output;
  EXPECT_EQ(entry.output.find("error:"), std::string::npos) << entry.output;
  EXPECT_EQ(entry.output.find("warning:"), std::string::npos) << entry.output;

  // The whole tree: the metadata, and that its launchable names an installed desktop entry.
  const CommandResult metadata = run(
      QStringLiteral("appstreamcli"),
      {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), QString::fromStdString(usr)});
  EXPECT_TRUE(metadata.finished && metadata.exitCode == 0) << metadata.output;
}

TEST(InstallLayoutTests, TheInstalledProgramStartsAsATestHostAndEndsCleanly) {
  const testing::TemporaryDirectory root;
  ASSERT_NO_FATAL_FAILURE(install(root));
  const testing::TemporaryDirectory home;
  testing::ApplicationProcess host(home, true, QString::fromStdString(root / "usr/bin/corvane"));
  ASSERT_TRUE(host.waitUntilReady());
  // A scene that failed to load has queued the exit with status 1 before the event loop runs,
  // so ahead of the quit this signal asks for.
  host.signal(SIGTERM);
  EXPECT_TRUE(host.endsCleanly());
}

// In the isolated child: runs `program` (as a test host, or with its main window) with its
// folders below `home`, then ends it as above. Empty when it ended by itself with status 0, else
// what happened.
std::string startAndEnd(const std::string& program, const testing::TemporaryDirectory& home,
                        bool testHost) {
  std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin"};
  if (testHost) {
    environment.emplace_back("XCTestConfigurationFilePath=");
  }
  for (const char* name :
       {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    environment.push_back(std::string(name) + "=" + home.makeFolder(name, 0700));
  }
  std::vector<char*> environmentPointers;
  for (std::string& entry : environment) {
    environmentPointers.push_back(entry.data());
  }
  environmentPointers.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    if (::chdir("/") == 0) {
      ::execve(program.c_str(), arguments, environmentPointers.data());
    }
    ::_exit(127);
  }
  if (pid < 0) {
    return "fork failed";
  }
  // Up to 60 seconds in all: until the program handles the signal, then until it ends (the main
  // window's quit waits for the history's last record).
  int status = 0;
  bool signalled = false;
  for (int round = 0; round < 3000; ++round) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      if (!signalled) {
        return "ended before it was asked to, with wait status " + std::to_string(status);
      }
      return WIFEXITED(status) && WEXITSTATUS(status) == 0
                 ? std::string()
                 : "ended with wait status " + std::to_string(status);
    }
    if (!signalled && testing::handlesTerminationSignal(pid)) {
      signalled = ::kill(pid, SIGTERM) == 0;
    }
    ::usleep(20'000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return signalled ? "did not end after the signal" : "never took over the termination signals";
}

TEST(InstallLayoutTests, TheInstalledProgramNeedsNeitherTheSourceNorTheBuildFolder) {
  const testing::TemporaryDirectory root;
  ASSERT_NO_FATAL_FAILURE(install(root));
  const testing::TemporaryDirectory testHostHome;
  const testing::TemporaryDirectory mainWindowHome;
  EXPECT_TRUE(testing::IsolatedMountChild::run([&]() -> std::string {
    // Each folder is covered with an empty one; a build folder inside the source folder is
    // gone with it.
    for (const char* folder : {CORVANE_PROJECT_SOURCE_DIR, CORVANE_BUILD_DIR}) {
      if (!fs::exists(folder)) {
        continue;
      }
      if (std::string failure = testing::IsolatedMountChild::mountTemporaryFileSystem(folder);
          !failure.empty()) {
        return failure;
      }
    }
    // The main window loads the whole interface, every QML module it imports included.
    const std::string program = root / "usr/bin/corvane";
    if (std::string failure = startAndEnd(program, testHostHome, true); !failure.empty()) {
      return "as a test host: " + failure;
    }
    if (std::string failure = startAndEnd(program, mainWindowHome, false); !failure.empty()) {
      return "with its main window: " + failure;
    }
    return {};
  }));
}

}  // namespace
}  // namespace corvane
