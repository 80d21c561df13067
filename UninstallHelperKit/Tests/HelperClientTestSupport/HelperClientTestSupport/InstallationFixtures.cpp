/*
 * Lays out a small installation and a scripted systemctl for tests. FakeSystemctl and its script
 * share no memory, only files in one folder: the state, the log of calls and the gate. The C++
 * methods write and read these files while the script, run by the code under test, does the same
 * from its own process.
 */
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <HelperClientTestSupport/InstallationFixtures.hpp>
#include <sys/stat.h>

#include <TestSupport/UnprivilegedChild.hpp>
#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

namespace corvane::testing {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The inner block closes the stream, so the content is on file before the mode is set. The
// explicit chmod is needed because the umask trims a new file's mode and an existing file keeps
// its old one. A failed chown is ignored.
void writeFile(const std::string& path, std::string_view content, mode_t mode) {
  {
    std::ofstream file(path, std::ios::trunc);
    file << content;
  }
  ::chmod(path.c_str(), mode);
  [[maybe_unused]] const int owned =
      ::chown(path.c_str(), UnprivilegedChild::uid, UnprivilegedChild::gid);
}

}  // namespace

// Each mkdir makes a single level, so `root` must exist already; folders that are there are left
// alone.
void writeInstallation(const std::string& root, const UninstallHelperEndpoint& endpoint) {
  const std::string units = root + "/lib/systemd/system/" + endpoint.serviceName;
  const std::string helper = root + "/" + std::string(UninstallHelperTrust::helperExecutableInRoot);
  ::mkdir((root + "/lib").c_str(), 0755);
  ::mkdir((root + "/lib/systemd").c_str(), 0755);
  ::mkdir((root + "/lib/systemd/system").c_str(), 0755);
  ::mkdir((root + "/libexec").c_str(), 0755);
  std::ofstream(units + ".socket") << "[Unit]\nDescription=Corvane uninstall helper socket\n\n"
                                   << "[Socket]\nListenStream=" << endpoint.socketPath()
                                   << "\nSocketUser=root\nSocketMode=0666\n\n"
                                   << "[Install]\nWantedBy=sockets.target\n";
  std::ofstream(units + ".service")
      << "[Unit]\nDescription=Corvane uninstall helper\n\n"
      << "[Service]\nType=simple\nUser=root\nExecStart=" << helper << "\n";
  std::ofstream(helper) << "#!/bin/sh\nexit 0\n";
  ::chmod(helper.c_str(), 0755);
}

FakeSystemctl::FakeSystemctl() : folder_(TemporaryDirectory::forUnprivilegedUser()) {
  const std::string folder = folder_.path();
  // The call is logged before the gate is looked at, so a test can see that "is-enabled" has
  // arrived while it is still held. The state is read after the wait, so a state set while the
  // gate is closed is the one reported. "enable" and "disable" do not wait.
  writeFile(
      folder + "/systemctl",
      "#!/bin/sh\n"
      "echo \"$*\" >> '" +
          folder +
          "/calls'\n"
          "case \"$1\" in\n"
          "  is-enabled)\n"
          "    while [ -e '" +
          folder +
          "/gate' ]; do sleep 0.02; done\n"
          "    state=$(cat '" +
          folder +
          "/state')\n"
          "    if [ \"$state\" = missing ]; then\n"
          "      echo \"Failed to get unit file state for $2: No such file or directory\" >&2\n"
          "      exit 1\n"
          "    fi\n"
          "    echo \"$state\"\n"
          "    [ \"$state\" = enabled ] && exit 0\n"
          "    exit 1 ;;\n"
          "  enable) echo enabled > '" +
          folder +
          "/state' ;;\n"
          "  disable) echo disabled > '" +
          folder +
          "/state' ;;\n"
          "esac\n"
          "exit 0\n",
      0755);
  // Both files are made here with mode 0666, so the script can change them whichever user runs it.
  setState("disabled");
  clearCalls();
}

void FakeSystemctl::setState(std::string_view state) const {
  writeFile(folder_ / "state", std::string(state) + "\n", 0666);
}

std::string FakeSystemctl::state() const {
  std::string text = readFile(folder_ / "state");
  // setState and the script's echo both end the text with a newline, so "enabled\n" is compared by
  // tests as "enabled".
  while (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

std::vector<std::string> FakeSystemctl::calls() const {
  std::vector<std::string> lines;
  std::istringstream stream(readFile(folder_ / "calls"));
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

void FakeSystemctl::clearCalls() const {
  writeFile(folder_ / "calls", "", 0666);
}

void FakeSystemctl::closeGate() const {
  // The script tests only that the file exists, so its content does not matter.
  writeFile(folder_ / "gate", "", 0666);
}

void FakeSystemctl::openGate() const {
  ::unlink((folder_ / "gate").c_str());
}

}  // namespace corvane::testing
