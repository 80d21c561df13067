/*
 * Checks how a process is matched to a browser brand from its bundle identifier, its executable
 * path or both, and which files belong together as one SQLite database. The first test runs a
 * table through isBrowserProcess, asking about one brand per row, so the same path can be a match
 * in one row and a miss in another. The second works on real files in a temporary directory,
 * because sqliteFamily lists only files that exist.
 */
#include <gtest/gtest.h>

#include <CleanupKit/Guards/BrowserProcessRecognition.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using BrowserProcessRecognition::isBrowserProcess;
using BrowserProcessRecognition::sqliteFamily;
using testing::TemporaryDirectory;

// Either field of the identity may be absent, and an absent path and an empty one are separate
// inputs. The brand is the one being asked about, not necessarily the one the process belongs to.
struct Case {
  std::optional<std::string> bundleIdentifier;
  std::optional<std::string> executablePath;
  BrowserBrand brand;
  bool expected;
};

// A match on either field is enough. "org.example.wrapper" with /opt/google/chrome/chrome is
// Chrome by its path, while "org.mozilla.firefox" with an empty path is not Chrome, as neither
// field points to it.
TEST(BrowserProcessRecognitionTests, RecognisesIdentifiersExecutablesAndBundles) {
  // Used for rows inside the bundle. In "MacOS/launcher" the file name says nothing about the
  // browser, so only the bundle's folder can identify it.
  const std::string chromeApp = "/Applications/Google Chrome.app/Contents";
  // Many rows are near misses that fix a rule's edge. "/opt/google/chrome" stops at the install
  // folder with no program below it, "chromeX" is a different folder, and
  // "/home/me/opt/google/chrome/chrome" does not start at the root. Firefox is looser: a program
  // named firefox counts in a user's own folder too.
  for (const Case& test : std::vector<Case>{
           // Identifiers: any letter case, extended only by further dot-separated parts.
           {"COM.APPLE.SAFARI", std::nullopt, BrowserBrand::safari, true},
           {"com.google.Chrome.helper.renderer", std::nullopt, BrowserBrand::chrome, true},
           {"com.google.ChromeHelper", std::nullopt, BrowserBrand::chrome, false},
           {"com.google.Chrome.canary", std::nullopt, BrowserBrand::chrome, true},
           {"com.microsoft.edgemac.beta", std::nullopt, BrowserBrand::edge, true},
           {"com.google.Chrome", std::nullopt, BrowserBrand::edge, false},
           // Executable names: exact, or followed by a role in parentheses; exact case.
           {std::nullopt,
            chromeApp + "/Frameworks/Google Chrome Framework.framework/Helpers/"
                        "Google Chrome Helper (GPU).app/Contents/MacOS/Google Chrome Helper (GPU)",
            BrowserBrand::chrome, true},
           {std::nullopt, "/opt/other/Google Chrome Helper (Renderer)", BrowserBrand::chrome, true},
           {std::nullopt, "/opt/other/Google Chrome HelperX", BrowserBrand::chrome, false},
           {std::nullopt, "/opt/other/Google Chrome Helper(GPU)", BrowserBrand::chrome, false},
           {std::nullopt, "/opt/other/google chrome", BrowserBrand::chrome, false},
           {std::nullopt, "Safari", BrowserBrand::safari, true},
           {std::nullopt, "/usr/bin/safari", BrowserBrand::safari, false},
           {std::nullopt, "/Applications/Microsoft Edge Dev.app/Contents/MacOS/Microsoft Edge Dev",
            BrowserBrand::edge, true},
           // Application bundles must be whole path components.
           {std::nullopt, chromeApp + "/MacOS/launcher", BrowserBrand::chrome, true},
           {std::nullopt, "/Applications/My Google Chrome.app/Contents/MacOS/x",
            BrowserBrand::chrome, false},
           {std::nullopt, "/Applications/Google Chrome.app", BrowserBrand::chrome, false},
           {std::nullopt, "/Applications/google chrome.app/Contents/MacOS/x", BrowserBrand::chrome,
            false},
           // The Linux packages: every program below the install folder, in exact case.
           {std::nullopt, "/opt/google/chrome/chrome", BrowserBrand::chrome, true},
           {std::nullopt, "/opt/google/chrome/chrome_crashpad_handler", BrowserBrand::chrome, true},
           {std::nullopt, "/opt/google/chrome/chrome (deleted)", BrowserBrand::chrome, true},
           {std::nullopt, "/opt/google/chrome-beta/chrome", BrowserBrand::chrome, true},
           {std::nullopt, "/opt/microsoft/msedge/msedge", BrowserBrand::edge, true},
           {std::nullopt, "/opt/microsoft/msedge-dev/msedge", BrowserBrand::edge, true},
           {std::nullopt, "/opt/microsoft/msedge/msedge", BrowserBrand::chrome, false},
           {std::nullopt, "/opt/google/chrome", BrowserBrand::chrome, false},
           {std::nullopt, "/opt/google/chromeX/chrome", BrowserBrand::chrome, false},
           {std::nullopt, "/OPT/google/chrome/chrome", BrowserBrand::chrome, false},
           {std::nullopt, "/home/me/opt/google/chrome/chrome", BrowserBrand::chrome, false},
           // Firefox from Debian, upstream, the Snap and the Flatpak (as the host sees its
           // program); Chromium, Brave and Vivaldi from their packages.
           {std::nullopt, "/usr/lib/firefox-esr/firefox-esr", BrowserBrand::firefox, true},
           {std::nullopt, "/home/me/apps/firefox/firefox", BrowserBrand::firefox, true},
           {std::nullopt, "/snap/firefox/5187/usr/lib/firefox/firefox", BrowserBrand::firefox,
            true},
           {std::nullopt, "/app/lib/firefox/glxtest", BrowserBrand::firefox, true},
           {"org.mozilla.firefox", std::nullopt, BrowserBrand::firefox, true},
           {std::nullopt, "/usr/bin/firefoxpwa", BrowserBrand::firefox, false},
           {std::nullopt, "/usr/lib/firefox-esr/firefox-esr", BrowserBrand::chromium, false},
           {std::nullopt, "/usr/lib/chromium/chromium", BrowserBrand::chromium, true},
           {std::nullopt, "/usr/lib/chromium/chrome_crashpad_handler", BrowserBrand::chromium,
            true},
           {std::nullopt, "/usr/lib/chromium/chromium", BrowserBrand::chrome, false},
           {std::nullopt, "/opt/brave.com/brave/brave", BrowserBrand::brave, true},
           {std::nullopt, "/opt/brave.com/brave-nightly/brave", BrowserBrand::brave, true},
           {std::nullopt, "/opt/vivaldi/vivaldi-bin", BrowserBrand::vivaldi, true},
           {std::nullopt, "/opt/vivaldi/vivaldi-bin", BrowserBrand::brave, false},
           // Neither field, or only an empty path: never a browser.
           {std::nullopt, std::nullopt, BrowserBrand::safari, false},
           {std::nullopt, "", BrowserBrand::chrome, false},
           {"org.mozilla.firefox", "", BrowserBrand::chrome, false},
           // An identifier that does not match still lets the path decide.
           {"org.example.wrapper", "/opt/google/chrome/chrome", BrowserBrand::chrome, true},
       }) {
    // The identity is filled by position, identifier first and path second. An absent field is
    // printed as "-", which keeps it apart from an empty path in a failure message.
    EXPECT_EQ(isBrowserProcess({test.bundleIdentifier, test.executablePath}, test.brand),
              test.expected)
        << test.bundleIdentifier.value_or("-") << " | " << test.executablePath.value_or("-")
        << " | " << rawValue(test.brand);
  }
}

// Any member may be passed: a known suffix is taken off to get the database's name, then the
// database and its -wal, -shm and -journal files are listed in that order, leaving out those that
// do not exist.
TEST(BrowserProcessRecognitionTests, SqliteFamilyListsTheDatabaseAndItsExistingCompanions) {
  const TemporaryDirectory root;
  const std::string history = root.writeFile("History", "db");
  root.writeFile("History-shm", "shm");
  // History-wal does not exist yet, but its name still leads to History. The result holds the two
  // files present and not the path that was asked about.
  EXPECT_EQ(sqliteFamily(history + "-wal"), (std::vector<std::string>{history, history + "-shm"}));
  root.writeFile("History-wal", "wal");
  root.writeFile("History-journal", "journal");
  const std::vector<std::string> whole = {history, history + "-wal", history + "-shm",
                                          history + "-journal"};
  // Each of the four names must give the same list in the same order, so a caller may start from
  // whichever file it meets.
  for (const std::string& member : whole) {
    EXPECT_EQ(sqliteFamily(member), whole) << member;
  }

  // Only one suffix is removed.
  const std::string wal = root.writeFile("Top-wal");
  // Taking "-journal" off leaves Top-wal as the database's name. That file exists and has no
  // companions of its own, so it is listed alone.
  EXPECT_EQ(sqliteFamily(wal + "-journal"), std::vector<std::string>{wal});
  // When neither the database nor a companion exists the list is empty, so a caller cannot count
  // on finding the path it passed in.
  EXPECT_TRUE(sqliteFamily(root / "missing").empty());
}

}  // namespace
}  // namespace corvane
