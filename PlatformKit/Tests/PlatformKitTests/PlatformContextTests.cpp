#include <cstdlib>

#include <gtest/gtest.h>

#include <PlatformKit/PlatformContext.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

// Sets an environment variable for one test; each test runs in its own process under CTest.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      previous_ = old;
    }
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

TEST(PlatformContextTests, TemporaryFolderIgnoresATmpdirThatWouldWidenIt) {
  const testing::TemporaryDirectory root;
  const std::string home = root.makeFolder("home/me");
  const std::string ownTemporary = root.makeFolder("tmp");
  const ScopedEnvironment homeVariable("HOME", home);
  struct Case {
    std::string tmpdir;
    std::string expected;
  };
  for (const auto& [tmpdir, expected] : std::vector<Case>{
           {ownTemporary + "/", ownTemporary},
           {"/", "/tmp"},
           {home, "/tmp"},
           {root / "home", "/tmp"},
           {root / "missing", "/tmp"},
           {"relative/tmp", "/tmp"},
       }) {
    const ScopedEnvironment tmpdirVariable("TMPDIR", tmpdir);
    EXPECT_EQ(PlatformContext::fromEnvironment().temporaryDirectory, expected) << tmpdir;
  }
}

TEST(PlatformContextTests, XdgFoldersComeFromTheEnvironmentWhenAbsolute) {
  const ScopedEnvironment home("HOME", "/home/me/");
  const ScopedEnvironment data("XDG_DATA_HOME", "/data");
  const ScopedEnvironment config("XDG_CONFIG_HOME", "relative");
  const PlatformContext context = PlatformContext::fromEnvironment();
  EXPECT_EQ(context.homeDirectory, "/home/me");
  EXPECT_EQ(context.dataHome, "/data");
  EXPECT_EQ(context.configHome, "/home/me/.config");
  EXPECT_EQ(context.productDataFolder(), "/data/Corvane");
  EXPECT_EQ(context.bundleDataFolder(), "/data/zir.oruziru.rod");
}

TEST(PlatformContextTests, TrashFolderFollowsTheDataFolderOnlyForTheOwnHome) {
  PlatformContext context = PlatformContext::forHome("/home/me");
  context.dataHome = "/xdg/data";
  EXPECT_EQ(context.userTrashFolder(), "/xdg/data/Trash/files");
  EXPECT_EQ(context.userTrashFolder("/home/me/"), "/xdg/data/Trash/files");
  EXPECT_EQ(context.userTrashFolder("/home/other"), "/home/other/.local/share/Trash/files");
  EXPECT_EQ(PlatformContext::forHome("/home/me").userTrashFolder(),
            "/home/me/.local/share/Trash/files");
}

TEST(PlatformContextTests, SystemPathsLieUnderTheSystemRootWithoutPrivate) {
  const PlatformContext real = PlatformContext::forHome("/home/me");
  EXPECT_EQ(real.systemPath("/Library/Logs"), "/Library/Logs");
  EXPECT_EQ(real.systemPath("/private/var/log"), "/var/log");
  EXPECT_EQ(real.systemPath("/private/variable"), "/private/variable");

  const PlatformContext fixture = PlatformContext::forHome("/fixture/home/me", "/fixture/root");
  EXPECT_EQ(fixture.systemPath("/private/tmp/x"), "/fixture/root/tmp/x");
  EXPECT_EQ(fixture.systemPath("/"), "/fixture/root");
  EXPECT_EQ(fixture.applicationRoots,
            (std::vector<std::string>{"/fixture/root/Applications", "/fixture/home/me/Applications",
                                      "/fixture/root/Users/Shared",
                                      "/fixture/root/System/Applications"}));
}

}  // namespace
}  // namespace corvane
