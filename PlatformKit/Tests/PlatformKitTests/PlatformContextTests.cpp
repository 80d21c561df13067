#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <gtest/gtest.h>

#include <PlatformKit/FileSystem.hpp>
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

// What this process writes to standard error while it lives, kept in a file of `folder`.
class CapturedStandardError {
 public:
  explicit CapturedStandardError(const testing::TemporaryDirectory& folder)
      : path_(folder / "stderr"), saved_(::dup(STDERR_FILENO)) {
    std::fflush(stderr);
    std::FILE* file = std::fopen(path_.c_str(), "w");
    ::dup2(::fileno(file), STDERR_FILENO);
    std::fclose(file);
  }
  ~CapturedStandardError() { restore(); }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  // Restores standard error and returns what was written to it.
  std::string text() {
    restore();
    return FileSystem::readFile(path_).valueOr(std::string());
  }

 private:
  void restore() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      saved_ = -1;
    }
  }

  std::string path_;
  int saved_;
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

TEST(PlatformContextTests, SystemRootComesFromItsVariableOnlyWhenAnExistingAbsoluteFolder) {
  const testing::TemporaryDirectory root;
  const std::string fixture = root.makeFolder("fixture/root");
  (void)FileSystem::writeAtomically(root / "file", "not a folder");
  const ScopedEnvironment home("HOME", root / "home");
  struct Case {
    std::string value;
    std::string expectedRoot;
    std::string expectedMessage;  // a part of what standard error says; empty: nothing
  };
  for (const auto& [value, expectedRoot, expectedMessage] : std::vector<Case>{
           {fixture, fixture, ""},
           {fixture + "/./", fixture, ""},
           {root / "fixture/other/../root", fixture, ""},
           {"/", "", ""},
           {"", "", ""},
           {"fixture/root", "", "\"fixture/root\" is not an absolute path"},
           {root / "missing", "", "is not an existing folder"},
           {root / "file", "", "is not an existing folder"},
       }) {
    const ScopedEnvironment variable("CORVANE_SYSTEM_ROOT", value);
    CapturedStandardError standardError(root);
    const PlatformContext context = PlatformContext::fromEnvironment();
    const std::string message = standardError.text();
    EXPECT_EQ(context.systemRoot, expectedRoot) << value;
    EXPECT_EQ(context.systemPath("/var/log"), expectedRoot + "/var/log") << value;
    EXPECT_EQ(context.applicationRoots.front(), expectedRoot + "/Applications") << value;
    if (expectedMessage.empty()) {
      EXPECT_EQ(message, "") << value;
    } else {
      EXPECT_NE(message.find("CORVANE_SYSTEM_ROOT ignored"), std::string::npos) << message;
      EXPECT_NE(message.find(expectedMessage), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace corvane
