// Throws generated paths at the gates over one fixture home full of links and large files, and
// checks the promises that must hold for every path, not just for the cases someone thought of.
#include <array>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/PathRules/PathGate.hpp>

#include "PathGateFixture.hpp"

namespace corvane {
namespace {

using testing::PathGateFixture;
using testing::TemporaryDirectory;

constexpr std::uint32_t seed = 20'240'611;
constexpr int caseCount = 1'000;

class PathGateRandomTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  PathGateFixture fixture{root};
  std::mt19937 random{seed};

  void SetUp() override {
    for (const std::string_view folder :
         {"Documents", "Desktop", "Downloads", "Pictures", "Movies", "Music"}) {
      const std::string base = "home/" + std::string(folder);
      PathGateFixture::sparseFile(root / (base + "/big.bin"), PathGate::largeFileThresholdBytes);
      root.writeFile(base + "/App.dmg");
      root.writeFile(base + "/agent.plist");
      root.writeFile(base + "/tool");
      root.makeFolder(base + "/sub");
      // Links from personal folders into every folder that narrow rules accept.
      root.makeLink(base + "/to-caches", fixture.homePath("Library/Caches"));
      root.makeLink(base + "/to-agents", fixture.homePath("Library/LaunchAgents"));
      root.makeLink(base + "/to-bin", fixture.homePath(".local/bin"));
      root.makeLink(base + "/to-trash", fixture.trash());
      // And links from accepted folders into this personal folder.
      const std::string name = "to-" + std::string(folder);
      root.makeLink("home/Library/Caches/" + name, fixture.homePath(folder));
      root.makeLink("home/.cache/" + name, fixture.homePath(folder));
      root.makeLink("home/Library/LaunchAgents/" + name, fixture.homePath(folder));
      root.makeLink("home/.local/bin/" + name, fixture.homePath(folder));
      root.makeLink("home/.local/share/Trash/files/" + name, fixture.homePath(folder));
    }
    root.writeFile("home/Library/Caches/App/blob");
    root.writeFile("home/Library/LaunchAgents/com.example.plist");
    root.writeFile("home/.local/bin/tool");
    root.writeFile("home/.local/share/Trash/files/old.txt");
    root.makeLink("home/Library/Caches/loop", "loop");
  }

  template <typename T, std::size_t size>
  const T& pick(const std::array<T, size>& choices) {
    return choices[std::uniform_int_distribution<std::size_t>(0, size - 1)(random)];
  }

  std::string component() {
    static const std::array<std::string, 30> words = {
        "Documents", "Desktop",   "Downloads", "Pictures",     "Movies",       "Music",
        "DOCUMENTS", "Library",   "Caches",    "LaunchAgents", ".local",       "bin",
        "share",     "Trash",     "files",     "info",         ".cache",       "..",
        ".",         "",          "App.dmg",   "big.bin",      "agent.plist",  "tool",
        "sub",       "to-caches", "to-agents", "to-bin",       "to-Documents", "loop"};
    switch (std::uniform_int_distribution<int>(0, 19)(random)) {
      case 0:
        return std::string(300, 'n');
      case 1:
        return std::string("x") + '\0' + "y";
      case 2:
        return "to-" + pick(std::array<std::string, 3>{"Music", "Movies", "trash"});
      default:
        return pick(words);
    }
  }

  std::string generatedPath() {
    std::string path =
        std::uniform_int_distribution<int>(0, 9)(random) == 0 ? root / "system" : fixture.home();
    const int depth = std::uniform_int_distribution<int>(1, 6)(random);
    for (int level = 0; level < depth; ++level) {
      path += std::uniform_int_distribution<int>(0, 7)(random) == 0 ? "//" : "/";
      path += component();
    }
    return path;
  }

  // Either form lies in one of the six personal folders, in any letter case.
  [[nodiscard]] bool touchesPersonalData(const std::string& path) const {
    std::vector<std::string> personal;
    for (const std::string_view folder :
         {"Documents", "Desktop", "Downloads", "Pictures", "Movies", "Music"}) {
      personal.push_back(fixture.homePath(folder));
    }
    return PathGate::isUnderComponentPrefixes(PathGate::standardizeOnly(path), personal) ||
           PathGate::isUnderComponentPrefixes(PathGate::normalize(path), personal);
  }
};

TEST_F(PathGateRandomTests, PersonalDataIsReachedOnlyThroughTheLargeFileAndInstallerRules) {
  const auto& context = fixture.context;
  const std::string shared = context.systemPath("/Users/Shared");
  int accepted = 0;
  for (int index = 0; index < caseCount; ++index) {
    const std::string path = generatedPath();
    const bool trash = PathGate::isSafeToTrash(path, std::nullopt, context);
    const bool scan = PathGate::isPathAllowedForScan(path, std::nullopt, context);
    accepted += trash ? 1 : 0;
    if (path.find('\0') != std::string::npos) {
      EXPECT_FALSE(trash || scan) << index;
      continue;
    }
    const std::string lexical = PathGate::standardizeOnly(path);
    const std::string resolved = PathGate::normalize(path);
    if (touchesPersonalData(path)) {
      EXPECT_FALSE(scan) << path;
      // An entry of LaunchAgents or a bin folder that is itself a link may point anywhere: the
      // link is what moves.
      const std::string folder = Path::deletingLastComponent(lexical);
      struct stat status {};
      const bool isLinkEntry =
          (folder == fixture.homePath("Library/LaunchAgents") ||
           folder == fixture.homePath(".local/bin") || folder == fixture.homePath("bin")) &&
          ::lstat(lexical.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
      if (trash && !isLinkEntry) {
        EXPECT_TRUE(PathGate::isAllowedLargeFileTrashPath(path, std::nullopt, context) ||
                    PathGate::isSafeInstallerPackageTrashPath(path, std::nullopt, shared, context))
            << path;
      }
    }
    // The Trash's own folders and whatever holds it never go anywhere.
    for (const std::string& form : {lexical, resolved}) {
      if (Path::isEqualOrUnder(fixture.trash(), form) ||
          Path::isEqualOrUnder(form, fixture.homePath(".local/share/Trash/info"))) {
        EXPECT_FALSE(trash || scan) << path;
      }
    }
  }
  // The generator must reach accepting paths too, or the checks above prove nothing.
  EXPECT_GT(accepted, caseCount / 50);
}

}  // namespace
}  // namespace corvane
