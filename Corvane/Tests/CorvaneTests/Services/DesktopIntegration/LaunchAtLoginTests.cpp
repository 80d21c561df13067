// Launch at login as an XDG autostart entry in a temporary configuration folder: enabling writes
// an entry that runs exactly the executable, disabling removes it, refusals carry the system's
// text, and the outcome follows the status read afterwards.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/DesktopIntegration/LaunchAtLogin.hpp"

namespace corvane {
namespace {

// Checks launch at login against a real autostart file below a temporary configuration folder. The
// fixture's environment names that folder and the executable, and can also supply the status
// itself. Tests switch the entry on or off, compare the returned outcome, and then follow the file
// from its text to its Exec line to the program it would run. That last step undoes the escaping
// separately from the code that wrote it, so paths are checked by a round trip.
std::string read(const std::string& path) {
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// The program an `Exec=` value runs, undoing the entry's string escapes, then the quoting, then
// the doubled "%", as a desktop does.
std::string programOf(const std::string& value) {
  // The first pass undoes the entry's string escapes. An escaped backslash becomes a single one,
  // which the quoting pass below then reads: four in the file become two here and one in the path.
  std::string unescaped;
  for (std::size_t index = 0; index < value.size(); ++index) {
    if (value[index] == '\\' && index + 1 < value.size()) {
      const char next = value[++index];
      unescaped += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
    } else {
      unescaped += value[index];
    }
  }
  // The value must be one quoted argument. A failure here does not stop the function, and the loop
  // below copes with values too short to hold both quotes.
  EXPECT_TRUE(unescaped.size() >= 2 && unescaped.front() == '"' && unescaped.back() == '"');
  std::string unquoted;
  // The bounds leave out the opening and closing quote.
  for (std::size_t index = 1; index + 1 < unescaped.size(); ++index) {
    if (unescaped[index] == '\\') {
      ++index;
    }
    unquoted += unescaped[index];
  }
  std::string program;
  for (std::size_t index = 0; index < unquoted.size(); ++index) {
    program += unquoted[index];
    if (unquoted[index] == '%') {
      // For a "%" at the very end, the next index is the string's terminating nul, so the check
      // fails without reading out of range.
      EXPECT_EQ(unquoted[index + 1], '%') << value;
      ++index;
    }
  }
  return program;
}

// Gives the first Exec value without its five-character key, or an empty string, which then fails
// the quote check in programOf.
std::string execLine(const std::string& entry) {
  std::istringstream lines(entry);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with("Exec=")) {
      return line.substr(5);
    }
  }
  return {};
}

class LaunchAtLoginTests : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests compare whole error messages, so the language has to be fixed before each one.
    ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }

  // Must stay above the members below, whose initial values are built from this folder.
  testing::TemporaryDirectory root;
  LaunchAtLogin::Environment environment{.configHome = root / "config",
                                         .executable = "/opt/Corvane/bin/corvane"};
  // The test has to know this name because the environment gives only the folder; it must match
  // the file that enabling writes.
  std::string entry = root / "config/autostart/zir.oruziru.rod.desktop";
};

TEST_F(LaunchAtLoginTests, EnablingWritesTheEntryAndDisablingRemovesIt) {
  // Neither the configuration folder nor the entry exists yet, and that counts as not registered,
  // not as an error.
  EXPECT_EQ(LaunchAtLogin::status(environment), LaunchAtLoginStatus::notRegistered);
  EXPECT_EQ(LaunchAtLogin::setEnabled(true, environment),
            (LaunchAtLoginResult{.ok = true, .status = LaunchAtLoginStatus::enabled}));
  const std::string content = read(entry);
  EXPECT_TRUE(content.starts_with("[Desktop Entry]\nType=Application\n")) << content;
  EXPECT_EQ(programOf(execLine(content)), "/opt/Corvane/bin/corvane");
  // Enabling twice replaces the entry.
  EXPECT_TRUE(LaunchAtLogin::setEnabled(true, environment).ok);

  EXPECT_EQ(LaunchAtLogin::setEnabled(false, environment),
            (LaunchAtLoginResult{.ok = true, .status = LaunchAtLoginStatus::notRegistered}));
  struct stat status {};
  // Looks at the disk as well, since an entry merely marked hidden would also read as not
  // registered.
  EXPECT_NE(::stat(entry.c_str(), &status), 0);
  // Nothing left to remove is no failure.
  EXPECT_TRUE(LaunchAtLogin::setEnabled(false, environment).ok);
}

TEST_F(LaunchAtLoginTests, AnEntryHiddenByTheDesktopIsNotRegistered) {
  ASSERT_TRUE(FileSystem::createDirectories(root / "config/autostart").hasValue());
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // status is read. The spaces around "=" are deliberate: the key must be recognised with them.
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nExec=corvane\nHidden = true\n";
  EXPECT_EQ(LaunchAtLogin::status(environment), LaunchAtLoginStatus::notRegistered);
  // Opening the stream again empties the file first. Here the hidden key belongs to another group,
  // so it must not count.
  std::ofstream(entry) << "[Desktop Entry]\nExec=corvane\n[Other]\nHidden=true\n";
  EXPECT_EQ(LaunchAtLogin::status(environment), LaunchAtLoginStatus::enabled);
}

TEST_F(LaunchAtLoginTests, AnyPathSurvivesTheExecLine) {
  // Between them the paths hold a space, a percent sign, a quote, a dollar sign, backquotes and a
  // backslash, which need different layers of escaping.
  for (const std::string path :
       {"/home/a user/Apps/Corvane 100%/corvane", "/opt/odd\"name$HOME`x`\\end/corvane"}) {
    environment.executable = path;
    ASSERT_TRUE(LaunchAtLogin::setEnabled(true, environment).ok) << path;
    EXPECT_EQ(programOf(execLine(read(entry))), path);
  }
  // A fixed result guards against the writer and programOf sharing the same mistake, which a round
  // trip would not show.
  EXPECT_EQ(LaunchAtLogin::execValue("/a b/100%"), "\"/a b/100%%\"");
}

TEST_F(LaunchAtLoginTests, ARefusedRequestCarriesTheSystemsText) {
  // A regular file where the autostart folder belongs: neither root nor anyone can write there.
  ASSERT_TRUE(FileSystem::createDirectories(root / "config").hasValue());
  std::ofstream(root / "config/autostart") << "not a folder";
  const LaunchAtLoginResult result = LaunchAtLogin::setEnabled(true, environment);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.status, LaunchAtLoginStatus::notRegistered);
  ASSERT_TRUE(result.error.has_value());
  // The first letter is left out so that either capitalisation of the system's text matches.
  EXPECT_NE(result.error->find("ot a directory"), std::string::npos) << *result.error;
  // Removing fails the same way, with the status read afterwards.
  const LaunchAtLoginResult removal = LaunchAtLogin::setEnabled(false, environment);
  EXPECT_FALSE(removal.ok);
  EXPECT_EQ(removal.status, LaunchAtLoginStatus::notRegistered);
  EXPECT_NE(removal.error.value_or("").find("ot a directory"), std::string::npos);
}

TEST_F(LaunchAtLoginTests, TheOutcomeFollowsTheStatusReadAfterwards) {
  // Switching on succeeds only if the status read back is enabled; the other statuses carry a
  // message. Switching off is reported as done in both rows, even when the status read back is
  // still enabled.
  const struct {
    bool enabled;
    LaunchAtLoginStatus read;
    LaunchAtLoginResult expected;
  } cases[] = {
      {true,
       LaunchAtLoginStatus::requiresApproval,
       {false, LaunchAtLoginStatus::requiresApproval,
        "Corvane is registered, but starting it at login still needs your approval in the system "
        "settings."}},
      {true,
       LaunchAtLoginStatus::notRegistered,
       {false, LaunchAtLoginStatus::notRegistered, "Corvane could not be set to start at login."}},
      {true,
       LaunchAtLoginStatus::notFound,
       {false, LaunchAtLoginStatus::notFound, "Corvane could not be set to start at login."}},
      {true, LaunchAtLoginStatus::enabled, {true, LaunchAtLoginStatus::enabled, std::nullopt}},
      {false, LaunchAtLoginStatus::enabled, {true, LaunchAtLoginStatus::enabled, std::nullopt}},
      {false,
       LaunchAtLoginStatus::requiresApproval,
       {true, LaunchAtLoginStatus::requiresApproval, std::nullopt}},
  };
  for (const auto& [enabled, read, expected] : cases) {
    // Supplies the status in place of the entry file, which gives the test outcomes that a file
    // alone would not produce.
    environment.statusReader = [read] { return read; };
    EXPECT_EQ(LaunchAtLogin::setEnabled(enabled, environment), expected)
        << enabled << " " << static_cast<int>(read);
  }

  // No executable path: nothing to start.
  environment.statusReader = nullptr;
  environment.executable.reset();
  EXPECT_EQ(LaunchAtLogin::setEnabled(true, environment),
            (LaunchAtLoginResult{false, LaunchAtLoginStatus::notFound,
                                 "Corvane could not be set to start at login."}));
}

}  // namespace
}  // namespace corvane
