/*
 * Checks which paths PathGate refuses outright, the prefix tables behind those refusals, and which
 * names count as browser credentials or installer kinds. The tests build folders and links under a
 * temporary root first and ask PathGate afterwards, since a verdict covers both the path as
 * written and the path its links resolve to. Home and system places come from the fixture's
 * context, so a test that changes the context has to do so before it builds a table or asks for a
 * verdict.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/PathResolutionMemo.hpp>

#include "PathGateFixture.hpp"

namespace corvane {
namespace {

using testing::PathGateFixture;
using testing::TemporaryDirectory;

class PathGateBlockTests : public ::testing::Test {
 protected:
  // The fixture is constructed from this directory, so root has to stay declared first: members
  // are initialised in declaration order and destroyed in reverse.
  TemporaryDirectory root;
  PathGateFixture fixture{root};
};

// The three verdicts nest in this table: a secret path is refused by all three checks, a user
// folder such as Documents by the last two, and Library/Preferences by the sensitive check alone,
// so an uninstall may still reach an application's preferences.
TEST_F(PathGateBlockTests, HardBlocksHoldInAnyLetterCaseAndInEitherPathForm) {
  root.makeFolder("home/.ssh");
  root.makeFolder("home/Library/Preferences");
  // Links that lead into blocked places, and a blocked place reached through a linked folder.
  root.makeLink("home/Library/Caches/keys", fixture.homePath(".ssh"));
  root.makeLink("home/Library/Caches/prefs", fixture.homePath("Library/Preferences"));
  // This link sits outside the home, so nothing in the written path is blocked and the resolved
  // form has to refuse elsewhere/report.txt.
  root.makeLink("elsewhere", fixture.homePath("Documents"));
  struct Case {
    std::string path;
    bool secret;
    bool sensitive;
    bool uninstall;
  };
  // Two of the accepted rows are near misses: .sshd begins with .ssh and /usr/binaries with
  // /usr/bin, yet neither matches, because prefixes are compared by whole path components. The
  // last row appends the NUL as a single character, which keeps the "y" behind it in the string;
  // that path is refused by all three checks although its neighbour Library/Caches/App is not.
  for (const auto& [path, secret, sensitive, uninstall] : std::vector<Case>{
           {fixture.homePath(".ssh/id_ed25519"), true, true, true},
           {fixture.homePath(".SSH/id_ed25519"), true, true, true},
           {fixture.homePath("library/KEYCHAINS/login.keychain-db"), true, true, true},
           {fixture.homePath(".gnupg"), true, true, true},
           {fixture.homePath("Library/Mobile Documents/notes"), true, true, true},
           {fixture.systemPath("/SYSTEM/Library"), true, true, true},
           {fixture.systemPath("/usr/bin/env"), true, true, true},
           {fixture.systemPath("/sbin"), true, true, true},
           {fixture.homePath("Library/Caches/keys/id_ed25519"), true, true, true},
           {fixture.homePath("Documents/report.txt"), false, true, true},
           {fixture.homePath("DESKTOP"), false, true, true},
           {root / "elsewhere/report.txt", false, true, true},
           {fixture.homePath("Library/Preferences/com.example.plist"), false, true, false},
           {fixture.homePath("Library/Caches/prefs/com.example.plist"), false, true, false},
           {fixture.homePath(".sshd/config"), false, false, false},
           {fixture.homePath("Library/Caches/App"), false, false, false},
           {fixture.homePath("Music/song.m4a"), false, false, false},
           {fixture.systemPath("/usr/binaries"), false, false, false},
           {std::string(fixture.homePath("Library/Caches/x")) + '\0' + "y", true, true, true},
       }) {
    EXPECT_EQ(PathGate::isSecretHardBlocked(path, std::nullopt, fixture.context), secret) << path;
    EXPECT_EQ(PathGate::isSensitiveHardBlocked(path, std::nullopt, fixture.context), sensitive)
        << path;
    EXPECT_EQ(PathGate::isUninstallHardBlocked(path, std::nullopt, fixture.context), uninstall)
        << path;
  }
}

// The gates lower-case a judged path once and check every table with that: the answer must be the
// table match of either form lower-cased on its own, also for letters outside ASCII (whose
// lower-case form may be longer) and bytes that are no UTF-8 at all.
TEST_F(PathGateBlockTests, HardBlocksMatchEitherFormInAnyLetterCaseOutsideAsciiToo) {
  fixture.context.documentsDirectory = root.makeFolder("home/Документы");
  fixture.context.downloadsDirectory = root.makeFolder("home/Téléchargements");
  // İ lower-cases to an i plus a combining dot, three bytes in place of two, so RESİMLER matches
  // this folder while RESIMLER, with a plain I, does not.
  fixture.context.picturesDirectory = root.makeFolder("home/Resİmler");
  root.makeFolder("home/.ssh");
  // One form in a blocked place, the other not: each form's own case counts.
  root.makeLink("home/Library/Caches/belge", fixture.homePath("Документы"));
  // The reverse of the link above: here the written name lower-cases to the blocked download
  // folder, while the target is a cache folder that is not blocked.
  root.makeLink("home/TÉLÉCHARGEMENTS", root.makeFolder("home/Library/Caches/Ünter"));
  const auto& context = fixture.context;
  struct Case {
    std::string path;
    bool secret;
    bool sensitive;
  };
  // Lower-casing keeps accents, so TELECHARGEMENTS is a different name. The BELGE row relies on a
  // case-sensitive file system: no link has that spelling, so nothing leads to the blocked folder.
  // In the last row the stray byte becomes part of the component, which then no longer equals the
  // folder's name.
  const std::vector<Case> cases = {
      {fixture.homePath("Документы/отчёт.txt"), false, true},
      {fixture.homePath("ДОКУМЕНТЫ/Отчёт.txt"), false, true},
      {fixture.homePath("документы"), false, true},
      {fixture.homePath("Документы2/x"), false, false},
      {fixture.homePath("TÉLÉCHARGEMENTS/a.deb"), false, true},
      {fixture.homePath("téléchargements"), false, true},
      {fixture.homePath("TELECHARGEMENTS/a.deb"), false, false},
      {fixture.homePath("RESİMLER/x.png"), false, true},
      {fixture.homePath("RESIMLER/x.png"), false, false},
      {fixture.homePath("Library/Caches/belge/x"), false, true},
      {fixture.homePath("Library/Caches/BELGE/x"), false, false},
      {fixture.homePath(".SSH/КЛЮЧ"), true, true},
      {fixture.homePath("Library/Caches/Ключи"), false, false},
      {fixture.homePath("ДОКУМЕНТЫ\xff/x"), false, false},
  };
  for (const bool inStep : {false, true}) {
    // No call below receives the memo: its being alive in the second pass is the only difference,
    // and the answers must not change. The optional ends its life with the iteration.
    std::optional<PathResolutionMemo> step;
    if (inStep) {
      step.emplace();
    }
    // Finds the answer the slow way, matching the standardized and the resolved form separately.
    // For Library/Caches/belge/x the first match fails and the second, on Документы/x, succeeds.
    const auto tableHolds = [&](const std::string& path, const std::vector<std::string>& table) {
      return PathGate::isUnderComponentPrefixes(PathGate::standardizeOnly(path), table) ||
             PathGate::isUnderComponentPrefixes(PathGate::normalize(path), table);
    };
    const std::vector<std::string> secretTable =
        PathGate::secretHardBlockPrefixes(std::nullopt, context);
    const std::vector<std::string> sensitiveTable =
        PathGate::sensitiveHardBlockPrefixes(std::nullopt, context);
    for (const auto& [path, secret, sensitive] : cases) {
      EXPECT_EQ(tableHolds(path, secretTable), secret) << path;
      EXPECT_EQ(tableHolds(path, sensitiveTable), sensitive) << path;
      EXPECT_EQ(PathGate::isSecretHardBlocked(path, std::nullopt, context), secret) << path;
      EXPECT_EQ(PathGate::isSensitiveHardBlocked(path, std::nullopt, context), sensitive)
          << path << (inStep ? " in a step" : "");
    }
  }
}

TEST_F(PathGateBlockTests, TablesAreBuiltFromTheHomeTextAndTheSystemRoot) {
  const std::vector<std::string> secret = PathGate::secretHardBlockPrefixes("/h", fixture.context);
  // This must stop the test on failure, because the lines below index into the table. The Linux
  // tests also count on their extra rows starting at index 12.
  ASSERT_EQ(secret.size(), 12u);
  EXPECT_EQ(secret.front(), "/h/Library/Keychains");
  EXPECT_EQ(secret[7], fixture.systemPath("/System"));
  EXPECT_EQ(PathGate::sensitiveHardBlockPrefixes("/h", fixture.context).size(), 17u);
  const std::vector<std::string> uninstall =
      PathGate::uninstallHardBlockPrefixes("/h", fixture.context);
  EXPECT_EQ(uninstall.size(), 16u);
  EXPECT_EQ(uninstall.back(), "/h/Pictures");
  // Plain concatenation, no tidying; the context's home when none is given.
  EXPECT_EQ(PathGate::cliDataAllowPrefixes("/h/", fixture.context).front(), "/h//.openclaw");
  EXPECT_EQ(PathGate::cliDataAllowPrefixes(std::nullopt, fixture.context).back(),
            fixture.homePath(".hermes"));
}

TEST_F(PathGateBlockTests, BrowserCredentialNamesAreRecognisedInAnyCaseAndFolder) {
  // None of these files is created, so the name alone decides.
  for (const std::string name :
       {"Cookies", "COOKIES-journal", "Login Data", "Login Data For Account", "login data-journal",
        "Web Data", "web data 2", "logins.json", "Logins-Backup.json", "key4.db", "KEY3.DB",
        "account.values"}) {
    EXPECT_TRUE(PathGate::isBrowserCredentialPath(root / ("any/folder/" + name))) << name;
  }
  // Near misses: a missing letter, an added extension, a word in front and another key number.
  for (const std::string name : {"Cookie", "cookies.txt", "History", "my login data", "key5.db"}) {
    EXPECT_FALSE(PathGate::isBrowserCredentialPath(root / ("any/folder/" + name))) << name;
  }
  // The name that counts is the one the path resolves to.
  root.writeFile("profile/Cookies");
  // The relative target is resolved from the link's own folder, so it leads to profile/Cookies.
  root.makeLink("profile/innocent", "Cookies");
  EXPECT_TRUE(PathGate::isBrowserCredentialPath(root / "profile/innocent"));
}

TEST_F(PathGateBlockTests, InstallerExtensionsAreTheThreePackageKindsInAnyCase) {
  for (const std::string extension : {"dmg", "PKG", "mPkg"}) {
    EXPECT_TRUE(PathGate::isSupportedInstallerExtension(extension)) << extension;
  }
  // The extension is given without its dot and has to match as a whole, so dmg2 fails although it
  // starts with dmg.
  for (const std::string extension : {"", "zip", "dmg2", "app"}) {
    EXPECT_FALSE(PathGate::isSupportedInstallerExtension(extension)) << extension;
  }
}

}  // namespace
}  // namespace corvane
