// The installed helper's files: when they can be registered as they are, and the fingerprint that
// names their build.
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/Sha256.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <UninstallHelperClient/HelperInstallation.hpp>
#include <UninstallHelperIPC/UninstallHelperTrust.hpp>

#include "ClientFixtures.hpp"

namespace corvane {
namespace {

// Shared by the fixture and the direct calls below, so the units written and the service name
// looked up belong to the same endpoint.
const UninstallHelperEndpoint installationEndpoint = UninstallHelperTrust::endpoint(false);

// A complete installation in a temporary folder. Members are initialised in the order they are
// declared: `root` needs `folder`, and `files` needs `root`, so that order has to stay.
struct Fixture {
  testing::TemporaryDirectory folder;
  std::string root = folder / "usr";
  // Runs while the fixture is being constructed. The root folder must exist before the
  // installation is written into it, and the paths are looked up last.
  HelperInstallation files = [this] {
    ::mkdir(root.c_str(), 0755);
    testing::writeInstallation(root, installationEndpoint);
    return *HelperInstallation::at(root, installationEndpoint.serviceName);
  }();

  [[nodiscard]] bool available() const {
    // Goes by service name and root rather than through `files`, so a change made on disk after
    // construction shows in the answer.
    return HelperInstallation::configurationAvailable(installationEndpoint.serviceName, root);
  }
  [[nodiscard]] std::optional<std::string> fingerprint() const {
    return HelperInstallation::bundledServiceFingerprint(installationEndpoint.serviceName, root);
  }
};

// Returns the raw bytes, including any NUL, which the digest test depends on. A file that cannot
// be opened reads as an empty string.
std::string read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void write(const std::string& path, const std::string& text) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes it, so
  // a following read sees the new text. Truncating an existing file keeps its inode and mode.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void replaceInFile(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = read(path);
  // Replaces the first occurrence only. If `from` is absent, `find` gives npos and `replace`
  // throws std::out_of_range, so a case cannot go on with an unchanged file.
  text.replace(text.find(from), from.size(), to);
  write(path, text);
}

// Moves `path` aside and puts a link to it in its place.
void linkInPlace(const std::string& path) {
  ::rename(path.c_str(), (path + ".real").c_str());
  // The link leads to the very file that was moved, so contents and mode are the same through it
  // and the link alone can cause a refusal.
  [[maybe_unused]] const int linked = ::symlink((path + ".real").c_str(), path.c_str());
}

// Starts from a usable installation and changes one thing per case. Availability and the
// fingerprint have to agree: an installation that cannot be used has no fingerprint either.
TEST(HelperInstallationTests, OnlyPlainUnitsThatNameThisHelperAndItsSocketAreUsable) {
  struct Case {
    const char* name;
    std::function<void(const HelperInstallation&)> change;
    bool available;
  };
  const std::vector<Case> cases = {
      {"as installed", [](const HelperInstallation&) {}, true},
      {"a second socket",
       [](const HelperInstallation& at) {
         // The expected socket path stays in the unit, so the additional listener is what rules it
         // out.
         write(at.socketUnit, read(at.socketUnit) + "ListenStream=/run/other.sock\n");
       },
       false},
      {"another socket path",
       [](const HelperInstallation& at) {
         replaceInFile(at.socketUnit, installationEndpoint.socketPath(), "/tmp/helper.sock");
       },
       false},
      {"a command before the helper",
       [](const HelperInstallation& at) {
         // ExecStart still names the helper here; one more command beside it is enough for a
         // refusal.
         write(at.serviceUnit, read(at.serviceUnit) + "ExecStartPre=/bin/true\n");
       },
       false},
      {"another program",
       [](const HelperInstallation& at) {
         replaceInFile(at.serviceUnit, "ExecStart=" + at.helper, "ExecStart=/bin/sh");
       },
       false},
      {"a linked socket unit", [](const HelperInstallation& at) { linkInPlace(at.socketUnit); },
       false},
      {"a linked service unit", [](const HelperInstallation& at) { linkInPlace(at.serviceUnit); },
       false},
      {"a linked helper", [](const HelperInstallation& at) { linkInPlace(at.helper); }, false},
      {"a linked folder of the units",
       [](const HelperInstallation& at) { linkInPlace(at.root + "/lib/systemd/system"); }, false},
      {"a folder in the helper's place",
       [](const HelperInstallation& at) {
         ::unlink(at.helper.c_str());
         ::mkdir(at.helper.c_str(), 0755);
       },
       false},
      {"a helper nobody may run",
       [](const HelperInstallation& at) { ::chmod(at.helper.c_str(), 0644); }, false},
      {"no service unit", [](const HelperInstallation& at) { ::unlink(at.serviceUnit.c_str()); },
       false},
  };
  for (const Case& testCase : cases) {
    // A new installation for each case, so that changes do not add up.
    const Fixture fixture;
    testCase.change(fixture.files);
    EXPECT_EQ(fixture.available(), testCase.available) << testCase.name;
    EXPECT_EQ(fixture.fingerprint().has_value(), testCase.available) << testCase.name;
  }

  // The root itself may be reached through a link.
  const Fixture fixture;
  // Links are refused for the units, their folder and the helper, but not for the root they are
  // looked up under.
  const std::string linked = fixture.folder.makeLink("linked", fixture.root);
  EXPECT_TRUE(HelperInstallation::configurationAvailable(installationEndpoint.serviceName, linked));
  // Equal through both paths, because the fingerprint depends on file contents and the helper's
  // device and inode, not on the path used.
  EXPECT_EQ(HelperInstallation::bundledServiceFingerprint(installationEndpoint.serviceName, linked),
            fixture.fingerprint());
  EXPECT_FALSE(HelperInstallation::configurationAvailable(installationEndpoint.serviceName,
                                                          fixture.folder / "missing"));
}

TEST(HelperInstallationTests, TheFingerprintHashesUnitsAndHelperAndNamesTheHelpersFile) {
  const Fixture fixture;
  const HelperInstallation& files = fixture.files;
  const std::optional<std::string> first = fixture.fingerprint();
  ASSERT_TRUE(first.has_value());
  struct stat helper {};
  ASSERT_EQ(::lstat(files.helper.c_str(), &helper), 0);
  // The order is socket unit, service unit, helper, with one NUL byte between them.
  // `std::string(1, '\0')` is needed because a plain "\0" literal would append nothing.
  const std::string digest =
      Sha256::hexDigest(read(files.socketUnit) + std::string(1, '\0') + read(files.serviceUnit) +
                        std::string(1, '\0') + read(files.helper));
  EXPECT_EQ(*first, "v1:" + digest + ":" + std::to_string(helper.st_dev) + ":" +
                        std::to_string(helper.st_ino));
  EXPECT_TRUE(std::regex_match(*first, std::regex("v1:[0-9a-f]{64}:[0-9]+:[0-9]+")));
  // Asking again without a change must give the same text, or an unchanged build would look like
  // another one.
  EXPECT_EQ(fixture.fingerprint(), first);

  // A changed byte in any of the three files.
  for (const std::string* path : {&files.socketUnit, &files.serviceUnit, &files.helper}) {
    const std::string original = read(*path);
    std::string changed = original;
    // Swaps the last byte for a different one and keeps the length: a final newline becomes a
    // blank, anything else becomes a newline. The file must not be empty.
    changed.back() = changed.back() == '\n' ? ' ' : '\n';
    // Written in place, so the helper's inode stays the same and the difference comes from the
    // digest.
    write(*path, changed);
    EXPECT_NE(fixture.fingerprint(), first) << *path;
    write(*path, original);
    // With the bytes restored the first fingerprint returns, so modification times play no part in
    // it.
    EXPECT_EQ(fixture.fingerprint(), first) << *path;
  }

  // The same helper copied over itself as a new file.
  const std::string copy = files.helper + ".new";
  // The copy is created while the old helper still exists, so the two have different inodes. It
  // needs its executable mode before the rename, since a helper that cannot be run has no
  // fingerprint.
  write(copy, read(files.helper));
  ::chmod(copy.c_str(), 0755);
  ASSERT_EQ(::rename(copy.c_str(), files.helper.c_str()), 0);
  const std::optional<std::string> copied = fixture.fingerprint();
  ASSERT_TRUE(copied.has_value());
  EXPECT_NE(copied, first);
  // "v1:" is 3 characters, the digest 64 and the colon after it 1, together 68. That part is
  // unchanged; the difference lies in the device and inode that follow.
  EXPECT_EQ(copied->substr(0, 68), first->substr(0, 68));
}

}  // namespace
}  // namespace corvane
