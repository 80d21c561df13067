/*
 * Puts Linux applications of several kinds into the fixture's system root. Debian packages are
 * really built with dpkg-deb and installed or removed with dpkg, so its database is genuine;
 * Flatpak deployments, snaps and AppImages are imitated by writing the files, links and desktop
 * entries directly. Child processes go through one helper that captures their output in a log,
 * which the failure messages name.
 */
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupTestSupport/LinuxAppFixture.hpp>
#include <PlatformKit/ChildProcess.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::testing {
namespace {

// Runs `command` with its output in `log`; true when it exits with 0.
bool run(const std::vector<std::string>& command, const std::string& log) {
  // Truncated on each run, so a log shared by two commands holds the output of the last one.
  const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const std::optional<std::map<std::string, std::string>> environment;
  const std::optional<std::string> folder;
  Expected<ChildProcess, int> child =
      ChildProcess::spawn({command, environment, folder, output, output});
  ::close(output);
  // A program that cannot be started is reported like one that failed.
  if (!child) {
    return false;
  }
  child->waitForExit(std::chrono::seconds(60));
  const std::optional<ChildProcess::Termination> end = child->termination();
  // Still empty if the child has not ended after the minute's wait, which also counts as failure.
  return end && end->exitCode == 0;
}

// A failed ASSERT leaves this helper only; the caller goes on with the test already marked as
// failed.
void writeFile(const std::string& path, std::string_view content, mode_t mode = 0644) {
  ASSERT_TRUE(FileSystem::createDirectories(Path::deletingLastComponent(path), 0755));
  // The temporary stream is closed at the end of this statement, so the content is written before
  // the mode changes.
  std::ofstream(path, std::ios::binary) << content;
  // Set explicitly, because a newly created file's mode depends on the umask.
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

}  // namespace

// Plain joining, so `path` must begin with a slash.
std::string LinuxAppFixture::system(std::string_view path) const {
  return machine_.context.systemRoot + std::string(path);
}

void LinuxAppFixture::installPackage(const DebianPackageSpec& spec) const {
  const std::string work = machine_.root / ("deb-" + spec.name);
  const std::string tree = Path::appendingComponent(work, "tree");
  std::string control = "Package: " + spec.name + "\nVersion: " + spec.version +
                        "\nArchitecture: all\nMaintainer: Fixture <fixture@example.org>\n"
                        "Installed-Size: " +
                        std::to_string(spec.installedSizeKiB) + "\nPriority: " + spec.priority +
                        "\n";
  if (spec.essential) {
    control += "Essential: yes\n";
  }
  control += "Description: fixture package\n";
  writeFile(Path::appendingComponent(tree, "DEBIAN/control"), control);
  // Paths start at the package's root with a slash. Anything below a bin folder becomes
  // executable: /usr/bin/tool gets 0755, /usr/share/tool/data gets 0644.
  for (const auto& [path, content] : spec.files) {
    writeFile(tree + path, content, path.find("/bin/") != std::string::npos ? 0755 : 0644);
  }
  const std::string admin = system("/var/lib/dpkg");
  // dpkg expects its database folders and a status file to exist, even for a root without
  // packages.
  ASSERT_TRUE(FileSystem::createDirectories(admin + "/info", 0755));
  ASSERT_TRUE(FileSystem::createDirectories(admin + "/updates", 0755));
  // An existing status file is left alone, since it lists the packages installed by earlier calls.
  if (!FileSystem::exists(admin + "/status")) {
    writeFile(admin + "/status", "");
  }
  const std::string deb = Path::appendingComponent(work, spec.name + ".deb");
  const std::string log = Path::appendingComponent(work, "log");
  // Records root as the owner of the packed files, whichever user runs the tests.
  ASSERT_TRUE(run({"/usr/bin/dpkg-deb", "--root-owner-group", "-b", tree, deb}, log))
      << "dpkg-deb failed, see " << log;
  // dpkg logs to the machine's own /var/log/dpkg.log unless told otherwise.
  ASSERT_TRUE(run({"/usr/bin/dpkg", "--root=" + machine_.context.systemRoot,
                   "--log=" + Path::appendingComponent(work, "dpkg.log"), "-i", deb},
                  log))
      << "dpkg failed, see " << log;
}

void LinuxAppFixture::removePackage(const std::string& name) const {
  const std::string log = machine_.root / ("dpkg-remove-" + name + ".log");
  // "-r" removes the package but leaves its configuration files, unlike a purge.
  ASSERT_TRUE(run({"/usr/bin/dpkg", "--root=" + machine_.context.systemRoot,
                   "--log=" + machine_.root / "dpkg.log", "-r", name},
                  log))
      << "dpkg failed, see " << log;
}

// `extra` is appended as it is, so each line in it needs its own line break.
std::string LinuxAppFixture::entry(std::string_view name, std::string_view exec,
                                   std::string_view extra) {
  return "[Desktop Entry]\nType=Application\nName=" + std::string(name) +
         "\nExec=" + std::string(exec) + "\n" + std::string(extra);
}

std::string LinuxAppFixture::deployFlatpak(const std::string& installation, const std::string& id,
                                           off_t bytes, std::string_view version) const {
  const std::string branch = installation + "/app/" + id + "/x86_64/stable";
  const std::string deployment = branch + "/0123abcd";
  EXPECT_TRUE(FileSystem::createDirectories(deployment + "/files/bin", 0755));
  AppFixture::allocatedFile(deployment + "/files/bin/" + id, bytes);
  // Both links are relative: "current" leads to the branch and "active" from there to the
  // deployment. They must not exist yet, so an installation takes one deployment per id.
  EXPECT_EQ(::symlink("0123abcd", (branch + "/active").c_str()), 0);
  EXPECT_EQ(::symlink("x86_64/stable", (installation + "/app/" + id + "/current").c_str()), 0);
  if (!version.empty()) {
    // The wanted version comes first and an older 0.1 follows, so a reader that takes the last
    // release gets the wrong one.
    writeFile(deployment + "/files/share/metainfo/" + id + ".metainfo.xml",
              "<component><releases><release version=\"" + std::string(version) +
                  "\" date=\"2026-01-01\"/><release version=\"0.1\"/></releases></component>");
  }
  // The name is the part after the last dot: org.example.Editor gives "Editor". Without a dot,
  // rfind's npos plus one wraps to 0 and the whole id is used.
  writeFile(installation + "/exports/share/applications/" + id + ".desktop",
            entry(id.substr(id.rfind('.') + 1), "/usr/bin/flatpak run " + id, "Icon=" + id + "\n"));
  return deployment;
}

void LinuxAppFixture::installSnap(const std::string& name, const std::string& revision, off_t bytes,
                                  std::string_view version) const {
  const std::string snaps = system("/var/lib/snapd/snaps");
  ASSERT_TRUE(FileSystem::createDirectories(snaps, 0755));
  AppFixture::allocatedFile(snaps + "/" + name + "_" + revision + ".snap", bytes);
  writeFile(system("/snap/" + name + "/" + revision + "/meta/snap.yaml"),
            "name: " + name + "\nversion: '" + std::string(version) + "'\n");
  // Creating the link fails if it exists, so each snap name can be installed with one revision.
  ASSERT_EQ(::symlink(revision.c_str(), system("/snap/" + name + "/current").c_str()), 0);
  // Exec and Icon hold paths as an installed system would see them, without the fixture's root in
  // front.
  writeFile(system("/var/lib/snapd/desktop/applications/" + name + "_" + name + ".desktop"),
            entry(name, "/snap/bin/" + name, "Icon=/snap/" + name + "/current/icon.png\n"));
}

void LinuxAppFixture::writeAppImage(const std::string& path, off_t bytes) {
  // The literal is split because a hex escape would swallow the E of "ELF" and the A of "AI" as
  // further digits. The length is given because of the zero byte inside: 1 + 3 + 4 + 3 = 11.
  std::string content(
      "\x7f"
      "ELF\x02\x01\x01\x00"
      "AI\x02",
      11);
  // Pads with zeros up to the wanted size; fewer than 11 bytes would cut into the header.
  content.resize(static_cast<std::size_t>(bytes), '\0');
  writeFile(path, content, 0755);
}

}  // namespace corvane::testing
