// A fixture machine for the path gate tests: a home folder, a system root with "/tmp" linked to
// "/private/tmp" as on the original platform, and a per-user temporary folder inside the system
// root, so no decision depends on the real machine.
#pragma once

#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

// Something exists at `path`; a link counts as itself, wherever it points.
inline bool present(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// What the scan gate and the Trash gate answer for one path.
struct GateCase {
  std::string path;
  bool scan;
  bool trash;
};

class PathGateFixture {
 public:
  explicit PathGateFixture(const TemporaryDirectory& root)
      : root(root),
        context(PlatformContext::forHome(root / "home", root / "system",
                                         root / "system/var/folders/T")) {
    root.makeFolder("home/Library/Caches");
    root.makeFolder("home/Documents");
    root.makeFolder("home/Downloads");
    root.makeFolder("home/.local/share/Trash/files");
    root.makeFolder("home/.local/share/Trash/info");
    root.makeFolder("system/private/tmp");
    root.makeLink("system/tmp", "private/tmp");
    root.makeFolder("system/var/folders/T");
    root.makeFolder("system/var/log");
  }

  const TemporaryDirectory& root;
  PlatformContext context;

  [[nodiscard]] const std::string& home() const { return context.homeDirectory; }
  [[nodiscard]] std::string homePath(std::string_view relative) const {
    return Path::appendingComponent(home(), relative);
  }
  [[nodiscard]] std::string systemPath(std::string_view absolute) const {
    return context.systemPath(absolute);
  }
  [[nodiscard]] std::string trash() const { return context.userTrashFolder(); }

  // Both gates answer each case as expected for `home` (absent: the context's).
  void expectDecisions(const std::vector<GateCase>& cases,
                       const std::optional<std::string>& home = std::nullopt) const {
    for (const auto& [path, scan, trash] : cases) {
      EXPECT_EQ(PathGate::isPathAllowedForScan(path, home, context), scan) << path;
      EXPECT_EQ(PathGate::isSafeToTrash(path, home, context), trash) << path;
    }
  }

  // A file of `bytes` logical bytes that allocates nothing (a sparse file).
  static std::string sparseFile(const std::string& path, std::uint64_t bytes) {
    EXPECT_TRUE(FileSystem::createDirectories(Path::deletingLastComponent(path), 0755).hasValue());
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(descriptor, 0) << path;
    EXPECT_EQ(::ftruncate(descriptor, static_cast<off_t>(bytes)), 0) << path;
    ::close(descriptor);
    return path;
  }
};

}  // namespace corvane::testing
