/*
 * Checks how PlatformContext derives its folders from the environment, from user-dirs.dirs and
 * from an optional system root. Values that are relative, missing on disk where they must exist,
 * or wide enough to take in the home are expected to fall back to defaults. Each test sets its
 * variables before calling fromEnvironment, which reads them at that moment. CapturedStandardError
 * lets the last test check the messages about a system root that was ignored.
 */
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

#include <gtest/gtest.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <TestSupport/ScopedEnvironment.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::ScopedEnvironment;

// What this process writes to standard error while it lives, kept in a file of `folder`.
class CapturedStandardError {
 public:
  // The duplicate of descriptor 2 is kept so that restore() can put the original back.
  explicit CapturedStandardError(const testing::TemporaryDirectory& folder)
      : path_(folder / "stderr"), saved_(::dup(STDERR_FILENO)) {
    // Sends text that is still buffered to the original target, so it does not end up in the
    // captured file.
    std::fflush(stderr);
    // Mode "w" empties the file, so captures that follow each other in one folder do not see
    // earlier messages.
    std::FILE* file = std::fopen(path_.c_str(), "w");
    ::dup2(::fileno(file), STDERR_FILENO);
    // Descriptor 2 now refers to the same open file, so closing this handle does not end the
    // capture.
    std::fclose(file);
  }
  // Puts standard error back even when text() was not called.
  ~CapturedStandardError() { restore(); }
  // Copies would share one saved descriptor, and both would restore and close it.
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  // Restores standard error and returns what was written to it.
  std::string text() {
    // Restoring comes first because it flushes the last output into the file that is read next.
    restore();
    return FileSystem::readFile(path_).valueOr(std::string());
  }

 private:
  void restore() {
    // A negative value means that the work is done, so the destructor does nothing after text().
    if (saved_ >= 0) {
      // Has to happen while descriptor 2 still leads to the file; after dup2 the buffered text
      // would go to the original target.
      std::fflush(stderr);
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      saved_ = -1;
    }
  }

  std::string path_;
  // The original standard error, owned by this object until restore() closes it, then -1.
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
  // Just an existing absolute folder that is neither the home nor above it is taken, without its
  // trailing slash. The root, the home, the home's parent, a missing folder and a relative path
  // all give /tmp.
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
  // A relative value is ignored, so the config folder below is the default one under the home.
  const ScopedEnvironment config("XDG_CONFIG_HOME", "relative");
  const PlatformContext context = PlatformContext::fromEnvironment();
  EXPECT_EQ(context.homeDirectory, "/home/me");
  EXPECT_EQ(context.dataHome, "/data");
  EXPECT_EQ(context.configHome, "/home/me/.config");
  EXPECT_EQ(context.productDataFolder(), "/data/Corvane");
  EXPECT_EQ(context.bundleDataFolder(), "/data/zir.oruziru.rod");
}

TEST(PlatformContextTests, XdgFoldersThatWouldWidenWhatIsCleanedKeepTheirDefaults) {
  const ScopedEnvironment home("HOME", "/home/me");
  const UserFolders defaults = UserFolders::defaultsFor("/home/me");
  struct Case {
    std::string value;
    bool accepted;  // as the cache or config folder
    bool acceptedAsData;
  };
  // Values are judged after tidying, so "/home/me/../me/" is refused as the home itself, and
  // "/home" because it contains the home. Secret folders are refused together with what lies
  // inside them and whatever their case, as ".GNUPG/cache" shows.
  for (const auto& [value, accepted, acceptedAsData] : std::vector<Case>{
           {"/srv/cache/me/", true, true},
           {"/home/me/.cache-elsewhere", true, true},
           {"/", false, false},
           {"/home/me", false, false},
           {"/home/me/../me/", false, false},
           {"/home", false, false},
           {"relative/cache", false, false},
           {"", false, false},
           {"/home/me/.ssh", false, false},
           {"/home/me/.GNUPG/cache", false, false},
           {"/home/me/Library/Keychains/x", false, false},
           {"/home/me/.pki/nssdb", false, false},
           {"/usr/bin/cache", false, false},
           // The data folder's own secret places count only for the folders judged after it.
           {"/home/me/.local/share/keyrings", false, true},
       }) {
    // Returns one folder, picked by a pointer to member, from a context built with a single
    // variable set to the judged value.
    const auto chosen = [&](const char* variable, const std::string PlatformContext::*field) {
      // The data folder at its default, unless it is the one judged.
      const ScopedEnvironment defaultData("XDG_DATA_HOME", "");
      // Set after the line above, so that the judged value wins when the variable is XDG_DATA_HOME
      // itself; in the other order it would be blanked.
      const ScopedEnvironment scoped(variable, value);
      return PlatformContext::fromEnvironment().*field;
    };
    // An accepted folder is reported in tidied form: "/srv/cache/me/" is expected as
    // "/srv/cache/me".
    const std::string standardized = value.empty() ? value : Path::standardize(value);
    EXPECT_EQ(chosen("XDG_CACHE_HOME", &PlatformContext::cacheHome),
              accepted ? standardized : defaults.cache)
        << value;
    EXPECT_EQ(chosen("XDG_CONFIG_HOME", &PlatformContext::configHome),
              accepted ? standardized : defaults.config)
        << value;
    EXPECT_EQ(chosen("XDG_DATA_HOME", &PlatformContext::dataHome),
              acceptedAsData ? standardized : defaults.data)
        << value;
  }
}

TEST(PlatformContextTests, UserFoldersComeFromUserDirsOnlyWhereTheyMayStandForThem) {
  const testing::TemporaryDirectory root;
  const std::string home = root.makeFolder("home/me");
  const std::string config = root.makeFolder("config");
  const ScopedEnvironment homeVariable("HOME", home);
  const ScopedEnvironment configVariable("XDG_CONFIG_HOME", config);
  // The file lies in the folder that XDG_CONFIG_HOME names, here outside the home, so finding its
  // values also shows that the config folder is settled before the user folders.
  root.writeFile("config/user-dirs.dirs",
                 "# written by xdg-user-dirs-update\n"
                 "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                 "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"
                 "XDG_DOCUMENTS_DIR=\"" +
                     root / "shared docs" +
                     "\"\n"
                     "XDG_PICTURES_DIR=\"$HOME/.ssh/pictures\"\n"
                     "XDG_MUSIC_DIR=\"Music\"\n"
                     "XDG_VIDEOS_DIR=\"$HOME/Vid\\\"eos\"\n");
  const PlatformContext context = PlatformContext::fromEnvironment();
  EXPECT_EQ(context.downloadsDirectory, home + "/Téléchargements");
  EXPECT_EQ(context.documentsDirectory, root / "shared docs");
  // The escaped quote in the file belongs to the name and does not end the value.
  EXPECT_EQ(context.videosDirectory, home + "/Vid\"eos");
  // Disabled (the home itself), inside a secret place, or relative: the English names.
  EXPECT_EQ(context.desktopDirectory, home + "/Desktop");
  EXPECT_EQ(context.picturesDirectory, home + "/Pictures");
  EXPECT_EQ(context.musicDirectory, home + "/Music");

  const UserFolders own = context.userFolders();
  EXPECT_EQ(own.config, config);
  EXPECT_EQ(own.downloads, context.downloadsDirectory);
  // A home given with a trailing slash is still recognized as the context's own.
  EXPECT_EQ(context.userFolders(home + "/"), own);
  // For another home the variables and the user-dirs file of this user do not apply, so the plain
  // defaults are expected.
  EXPECT_EQ(context.userFolders(root / "home/other"),
            UserFolders::defaultsFor(root / "home/other"));
  EXPECT_EQ(UserFolders::defaultsFor("/home/other/").videos, "/home/other/Videos");
}

TEST(PlatformContextTests, UserDirsAssignmentsAreUnquotedAndExpandedAgainstTheHome) {
  const std::map<std::string, std::string> values = UserFolders::parseUserDirs(
      "  XDG_DOWNLOAD_DIR=\"$HOME/下载\"  \n"
      "#XDG_MUSIC_DIR=\"$HOME/Musik\"\n"
      "XDG_TEMPLATES_DIR=$HOME\n"
      "XDG_DESKTOP_DIR=\"relative\"\n"
      "XDG_PICTURES_DIR=\"/unclosed\n"
      "=\"/no/name\"\n"
      "XDG_VIDEOS_DIR=\"/first\"\nXDG_VIDEOS_DIR=\"/a \\$b \\\\ c\"\n",
      "/home/me");
  EXPECT_EQ(values, (std::map<std::string, std::string>{{"XDG_DOWNLOAD_DIR", "/home/me/下载"},
                                                        {"XDG_TEMPLATES_DIR", "/home/me"},
                                                        {"XDG_VIDEOS_DIR", "/a $b \\ c"}}));
}

TEST(PlatformContextTests, TrashFolderFollowsTheDataFolderOnlyForTheOwnHome) {
  PlatformContext context = PlatformContext::forHome("/home/me");
  // Changed after the context was built, so userTrashFolder has to use the field's present value,
  // not one worked out earlier.
  context.dataHome = "/xdg/data";
  EXPECT_EQ(context.userTrashFolder(), "/xdg/data/Trash/files");
  EXPECT_EQ(context.userTrashFolder("/home/me/"), "/xdg/data/Trash/files");
  // This user's data folder says nothing about another home, which gets the default location.
  EXPECT_EQ(context.userTrashFolder("/home/other"), "/home/other/.local/share/Trash/files");
  EXPECT_EQ(PlatformContext::forHome("/home/me").userTrashFolder(),
            "/home/me/.local/share/Trash/files");
}

TEST(PlatformContextTests, SystemPathsLieUnderTheSystemRootWithoutPrivate) {
  const PlatformContext real = PlatformContext::forHome("/home/me");
  EXPECT_EQ(real.systemPath("/Library/Logs"), "/Library/Logs");
  EXPECT_EQ(real.systemPath("/private/var/log"), "/var/log");
  // The part after /private is compared whole: "variable" begins with "var" but is a different
  // folder, so the path stays as it is.
  EXPECT_EQ(real.systemPath("/private/variable"), "/private/variable");

  // The second argument is the system root, which is put before the path once /private has been
  // dropped.
  const PlatformContext fixture = PlatformContext::forHome("/fixture/home/me", "/fixture/root");
  EXPECT_EQ(fixture.systemPath("/private/tmp/x"), "/fixture/root/tmp/x");
  EXPECT_EQ(fixture.systemPath("/"), "/fixture/root");
  // The Applications folder of the home follows the given home and does not get the system root
  // put before it. The comparison fixes the order of the folders as well.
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
  // "/" and an empty value mean no separate root and cause no message. The other refused values
  // also leave the root empty, but have to say why on standard error.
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
    // Must exist before the context is built, since the message is written during that call.
    CapturedStandardError standardError(root);
    const PlatformContext context = PlatformContext::fromEnvironment();
    // Also puts standard error back before the checks below run.
    const std::string message = standardError.text();
    EXPECT_EQ(context.systemRoot, expectedRoot) << value;
    // With an empty root the system path is simply "/var/log".
    EXPECT_EQ(context.systemPath("/var/log"), expectedRoot + "/var/log") << value;
    EXPECT_EQ(context.applicationRoots.front(), expectedRoot + "/Applications") << value;
    if (expectedMessage.empty()) {
      // An accepted value must cause no output at all, not just lack this one message.
      EXPECT_EQ(message, "") << value;
    } else {
      EXPECT_NE(message.find("CORVANE_SYSTEM_ROOT ignored"), std::string::npos) << message;
      EXPECT_NE(message.find(expectedMessage), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace corvane
