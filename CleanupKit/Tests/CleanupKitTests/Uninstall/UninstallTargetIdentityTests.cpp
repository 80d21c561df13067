/*
 * Checks how an uninstall target is tied to the app being removed: which residual paths, signature
 * and embedded extensions it accepts, and when it wants a container kept. Bundles and links are
 * really written into a temporary folder, while signatures come from an in-memory table keyed by
 * path. The construction tests fill that table, build a target through one helper and compare its
 * fields; the retention test sets team and extensions by hand and asks for verdicts on made-up
 * ownership records. The table also counts reads, so a test that builds several targets must clear
 * it before relying on first-read answers.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Uninstall/UninstallTargetIdentity.hpp>
#include <CleanupTestSupport/AppFixture.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

using testing::AppFixture;
using testing::TemporaryDirectory;
using Signature = UninstallTargetIdentity::Signature;
using EmbeddedExtension = UninstallTargetIdentity::EmbeddedExtension;
using Confidence = ContainerOwnershipConfidence;

constexpr std::string_view bundleID = "com.example.tool";

// Signatures by path; a path read a second time can answer differently.
struct FakeSignatures {
  // Answers the first read of a path, and the following ones too unless `later` has an entry for
  // it.
  std::map<std::string, Signature> first;
  // Takes over from the second read on, which lets a signature change while a single target is
  // being built.
  std::map<std::string, Signature> later;
  // Counts requests even for paths without a signature, so an empty map proves that the reader was
  // not called.
  std::map<std::string, int> reads;

  // The returned function holds a pointer to this object and must not outlive it. Assigning `{}`
  // to the object resets tables and counts in place.
  UninstallTargetIdentity::SignatureReader reader() {
    return [this](std::string_view path) -> std::optional<Signature> {
      const std::string key(path);
      const int count = ++reads[key];
      // With TEAM in `first` and TEAM2 in `later` for the same path, count 1 answers TEAM and
      // count 2 answers TEAM2.
      const std::map<std::string, Signature>& table =
          count > 1 && later.contains(key) ? later : first;
      const auto found = table.find(key);
      return found == table.end() ? std::nullopt : std::optional(found->second);
    };
  }
};

class UninstallTargetIdentityTests : public ::testing::Test {
 protected:
  // Members are initialised in this order and build on the ones above: the folder, the fixture in
  // it, the bundle on disk, then the app record that points at the bundle. Reordering them would
  // use a member before it exists.
  TemporaryDirectory root;
  AppFixture fixture{root};
  std::string bundle = fixture.makeApp(fixture.applications(), "Tool.app", bundleID);
  InstalledApp app{"Tool", std::string(bundleID), bundle, "1.0", 0, 0, false, true};
  // Only a path, since `homePath` joins strings and creates nothing. Its presence among the
  // residual paths is what makes a target read signatures.
  std::string container = fixture.homePath("Library/Containers/com.example.tool");
  FakeSignatures signatures;

  // An extension bundle in the tool's PlugIns folder.
  std::string extension(std::string_view name, std::string_view identifier,
                        bool declaresPoint = true) const {
    // Without a point, NSExtension is still written, but as an empty dictionary, so what is tested
    // is the missing key inside it.
    PropertyValue::Dictionary point;
    if (declaresPoint) {
      point.emplace("NSExtensionPointIdentifier", "com.apple.share-services");
    }
    return fixture.makeBundle(
        bundle + "/Contents/PlugIns", name,
        {{"CFBundleIdentifier", std::string(identifier)}, {"NSExtension", point}});
  }
  // Uses `app` and `signatures` as they are at the time of the call, so a test can change either
  // between two targets.
  UninstallTargetIdentity identity(const std::vector<std::string>& residualPaths,
                                   const UninstallTargetIdentity::CancellationCheck& cancel = {}) {
    return UninstallTargetIdentity(app, residualPaths, signatures.reader(), cancel);
  }
  // Sorted, so that a comparison does not depend on the order in which the folder was listed.
  std::vector<std::string> extensionPaths(const UninstallTargetIdentity& built) const {
    std::vector<std::string> paths;
    for (const EmbeddedExtension& embedded : built.embeddedExtensions) {
      paths.push_back(embedded.path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }
};

TEST_F(UninstallTargetIdentityTests, WithoutAContainerPathNoSignatureIsRead) {
  // A valid signature is on offer, so the empty identifiers below can only come from not asking
  // for it.
  signatures.first[bundle] = {std::string(bundleID), "TEAM"};
  const std::string group = fixture.homePath("Library/Group Containers/TEAM.group");
  root.makeLink("home/Library/Caches/linked", root / "elsewhere");
  const UninstallTargetIdentity built =
      identity({bundle, group, fixture.homePath("Library/Caches/linked")});
  EXPECT_TRUE(signatures.reads.empty());
  EXPECT_EQ(built.signingIdentifier, std::nullopt);
  EXPECT_EQ(built.teamIdentifier, std::nullopt);
  EXPECT_EQ(built.appGroups, std::vector<std::string>{group});
  // The link under Caches is expected as its destination, while the two plain paths stay as they
  // were given.
  EXPECT_EQ(built.verifiedResidualPaths,
            (std::set<std::string>{bundle, group, root / "elsewhere"}));
  ASSERT_TRUE(built.mainBundleSnapshot.has_value());
  EXPECT_EQ(built.mainBundleSnapshot->path, bundle);
  EXPECT_EQ(built.bundleID, bundleID);
  EXPECT_EQ(built.displayName, "Tool");
  EXPECT_EQ(built.originalAppPath, bundle);
  // The default reader knows no signatures on this platform.
  EXPECT_EQ(UninstallTargetIdentity(app, {container}).signingIdentifier, std::nullopt);
}

// The app's signature counts when its identifier equals the bundle identifier exactly, including
// case, and its team is not empty. Extensions depend on it: without a kept team the list stays
// empty.
TEST_F(UninstallTargetIdentityTests, OnlyTheApplicationsOwnTeamSignatureIsKept) {
  extension("Share.appex", "com.example.tool.share");
  struct Case {
    std::optional<Signature> signature;
    bool kept;
  };
  for (const Case& check : std::vector<Case>{
           {Signature{std::string(bundleID), "TEAM"}, true},
           {Signature{"COM.example.tool", "TEAM"}, false},
           {Signature{"com.example.other", "TEAM"}, false},
           {Signature{std::string(bundleID), ""}, false},
           {std::nullopt, false},
       }) {
    signatures = {};
    if (check.signature) {
      signatures.first[bundle] = *check.signature;
    }
    // The extension is validly signed in every round, so whether it is listed depends on the app's
    // signature alone.
    signatures.first[bundle + "/Contents/PlugIns/Share.appex"] = {"com.example.tool.share", "TEAM"};
    const UninstallTargetIdentity built = identity({bundle, container});
    EXPECT_EQ(built.teamIdentifier.has_value(), check.kept);
    EXPECT_EQ(built.signingIdentifier.has_value(), check.kept);
    EXPECT_EQ(built.embeddedExtensions.size(), check.kept ? 1U : 0U);
  }
  // A bundle reached as a link is no bundle folder.
  signatures.first[bundle] = {std::string(bundleID), "TEAM"};
  app.path = root.makeLink("Linked.app", bundle);
  // Both the link and its destination have a valid signature, so the missing team comes from the
  // link itself and not from a failed lookup.
  signatures.first[app.path] = {std::string(bundleID), "TEAM"};
  EXPECT_EQ(identity({container}).teamIdentifier, std::nullopt);
}

// Each rejected bundle differs from Good.appex in one respect: no extension point, another team, a
// signed identifier unlike the declared one, a folder name not ending in .appex, or being reached
// through a link.
TEST_F(UninstallTargetIdentityTests, ExtensionsNeedAPointTheirOwnIdentifierTheTeamAndNoLinks) {
  signatures.first[bundle] = {std::string(bundleID), "TEAM"};
  auto sign = [&](const std::string& path, std::string identifier, std::string team) {
    signatures.first[path] = {std::move(identifier), std::move(team)};
  };
  const std::string good = extension("Good.appex", "com.example.tool.good");
  sign(good, "com.example.tool.good", "TEAM");
  sign(extension("NoPoint.appex", "com.example.tool.nopoint", false), "com.example.tool.nopoint",
       "TEAM");
  sign(extension("Other.appex", "com.example.tool.other"), "com.example.tool.other", "OTHER");
  sign(extension("Renamed.appex", "com.example.tool.renamed"), "com.example.tool.x", "TEAM");
  sign(extension("Thing.bundle", "com.example.tool.thing"), "com.example.tool.thing", "TEAM");
  const std::string outside = fixture.makeBundle(
      root / "outside", "Far.appex",
      {{"CFBundleIdentifier", "com.example.tool.far"},
       {"NSExtension", PropertyValue::Dictionary{{"NSExtensionPointIdentifier", "x"}}}});
  // Signed under its real location, so following the link would lead to an acceptable signature.
  sign(outside, "com.example.tool.far", "TEAM");
  // The same folder as `bundle`, spelled relative to the root because `makeLink` takes its first
  // path that way.
  root.makeLink("system/Applications/Tool.app/Contents/PlugIns/Far.appex", outside);
  EXPECT_EQ(extensionPaths(identity({container})), std::vector<std::string>{good});

  // A PlugIns folder that is itself a link leads elsewhere: nothing in it counts.
  std::filesystem::rename(bundle + "/Contents/PlugIns", root / "plugins");
  root.makeLink("system/Applications/Tool.app/Contents/PlugIns", root / "plugins");
  // Good.appex can still be reached at its old path and is signed there, so the linked folder is
  // the one reason left to reject it.
  sign(bundle + "/Contents/PlugIns/Good.appex", "com.example.tool.good", "TEAM");
  EXPECT_TRUE(identity({container}).embeddedExtensions.empty());
}

TEST_F(UninstallTargetIdentityTests, OnlyTheFirst128EntriesAreExamined) {
  signatures.first[bundle] = {std::string(bundleID), "TEAM"};
  // Taken from the class's own limit, so the test follows a change of it. The three extra
  // extensions are as valid as the others, which means only the limit can leave them out.
  const std::size_t count = UninstallTargetIdentity::extensionEntryLimit + 3;
  for (std::size_t index = 0; index < count; ++index) {
    const std::string identifier = "com.example.tool.e" + std::to_string(index);
    signatures.first[extension("E" + std::to_string(index) + ".appex", identifier)] = {identifier,
                                                                                       "TEAM"};
  }
  EXPECT_EQ(identity({container}).embeddedExtensions.size(),
            UninstallTargetIdentity::extensionEntryLimit);
}

// In both situations the team that was read first survives and just the extension list is dropped.
TEST_F(UninstallTargetIdentityTests, CancellationOrAChangedSignatureEmptiesTheExtensions) {
  signatures.first[bundle] = {std::string(bundleID), "TEAM"};
  const std::string share = extension("Share.appex", "com.example.tool.share");
  signatures.first[share] = {"com.example.tool.share", "TEAM"};
  // Baseline: the same setup accepts the extension when nothing interferes.
  ASSERT_EQ(identity({container}).embeddedExtensions.size(), 1U);

  const UninstallTargetIdentity cancelled = identity({container}, [] { return true; });
  EXPECT_EQ(cancelled.teamIdentifier, "TEAM");
  EXPECT_TRUE(cancelled.embeddedExtensions.empty());

  // The targets built above have already read the bundle's signature. Without this reset the next
  // read would count as a later one and answer TEAM2 at once.
  signatures = {};
  signatures.first[bundle] = {std::string(bundleID), "TEAM"};
  signatures.first[share] = {"com.example.tool.share", "TEAM"};
  signatures.later[bundle] = {std::string(bundleID), "TEAM2"};
  const UninstallTargetIdentity changed = identity({container});
  EXPECT_EQ(changed.teamIdentifier, "TEAM");
  EXPECT_TRUE(changed.embeddedExtensions.empty());
  // One read before the extensions are examined and one after. The second answers TEAM2, which no
  // longer matches TEAM, so the extensions found in between are not kept.
  EXPECT_EQ(signatures.reads[bundle], 2);
}

// Asks one target about many ownership records. A reason code means that the container stays; an
// empty result means that nothing speaks against removing it.
TEST_F(UninstallTargetIdentityTests, RetentionFollowsTheFirstRuleThatApplies) {
  const std::string containers = fixture.homePath("Library/Containers");
  const std::string own = containers + "/com.example.tool";
  const std::string share = containers + "/com.example.tool.share";
  const std::string inside = own + "/Data";
  const std::string group = fixture.homePath("Library/Group Containers/TEAM.com.example");
  root.makeFolder("real/com.example.tool.link");
  const std::string linked = root.makeLink("home/Library/Containers/linked", root / "real");
  // This path is handed to the target like the others, but a folder on the way to it is a link.
  const std::string viaLink = linked + "/com.example.tool.link";
  const std::string extensionPath = bundle + "/Contents/PlugIns/Share.appex";

  // This constructor takes no signature reader, so the team and the extension are filled in by
  // hand below.
  UninstallTargetIdentity target(std::string(bundleID), "Tool", bundle,
                                 {own, share, inside, group, viaLink});
  target.teamIdentifier = "TEAM";
  target.embeddedExtensions = {{extensionPath, {"com.example.tool.share", "TEAM"}}};

  // Shortens the long constructor call to the values that vary. `signer` comes last here but third
  // in the constructor, because just one case needs it.
  auto verdict = [](std::string path, std::optional<std::string> owner, Confidence confidence,
                    std::vector<std::string> bundles = {}, std::vector<std::string> teams = {},
                    std::vector<std::string> live = {}, bool verifiable = true,
                    std::optional<std::string> signer = std::nullopt) {
    return ContainerOwnership(std::move(path), std::move(owner), std::move(signer), std::nullopt,
                              std::nullopt, confidence, {}, std::move(bundles), std::move(teams),
                              std::move(live), verifiable);
  };
  struct Case {
    std::string what;
    ContainerOwnership ownership;
    // True when the user is shown a plan, false when the container is about to be moved. The app
    // may still be installed at the first moment but not at the second.
    bool preview;
    std::optional<std::string> reason;
  };
  const std::string id(bundleID);
  // Earlier rules hide later ones, so each record is otherwise as favourable as its case allows. A
  // group container is shared even as a verified orphan. Owners compare without regard to case, so
  // COM.EXAMPLE.TOOL passes. One foreign value is enough to refuse: teams TEAM and X give
  // container_changed although TEAM matches, and a second extension bundle elsewhere does the
  // same. A live owner list holding just this app passes in a preview, but gives container_in_use
  // at move time.
  const std::vector<Case> cases = {
      {"group, even verified", verdict(group, id, Confidence::verifiedOrphan), true,
       "container_shared"},
      {"not shown", verdict(containers + "/com.example.other", id, Confidence::verifiedOrphan),
       true, "container_unverified"},
      {"through a link", verdict(viaLink, id, Confidence::verifiedOrphan), true,
       "container_unverified"},
      {"inside a container", verdict(inside, id, Confidence::verifiedOrphan), true,
       "container_unverified"},
      {"ambiguous", verdict(own, id, Confidence::ambiguous), true, "container_unverified"},
      {"no owner", verdict(own, std::nullopt, Confidence::verifiedOrphan), true,
       "container_unverified"},
      {"orphan, any case",
       verdict(own, "COM.EXAMPLE.TOOL", Confidence::verifiedOrphan, {}, {"TEAM"}), false,
       std::nullopt},
      {"orphan, other team", verdict(own, id, Confidence::verifiedOrphan, {}, {"TEAM", "X"}), false,
       "container_changed"},
      {"another identifier", verdict(own, "com.example.unknown", Confidence::verifiedOrphan), true,
       "extension_unverified"},
      {"extension",
       verdict(share, "com.example.tool.SHARE", Confidence::verifiedOrphan, {extensionPath},
               {"TEAM"}),
       false, std::nullopt},
      {"extension without bundles",
       verdict(share, "com.example.tool.share", Confidence::verifiedOrphan), false,
       "container_changed"},
      {"extension elsewhere",
       verdict(share, "com.example.tool.share", Confidence::verifiedOrphan,
               {extensionPath, root / "Other.appex"}),
       false, "container_changed"},
      {"extension, other signer",
       verdict(share, "com.example.tool.share", Confidence::verifiedOrphan, {extensionPath}, {}, {},
               true, "com.example.x"),
       false, "container_changed"},
      {"extension, other team",
       verdict(share, "com.example.tool.share", Confidence::verifiedOrphan, {extensionPath},
               {"OTHER"}),
       false, "container_changed"},
      {"installed, only this app, preview",
       verdict(own, id, Confidence::installedOwner, {}, {}, {bundle}), true, std::nullopt},
      {"installed, only this app, at move time",
       verdict(own, id, Confidence::installedOwner, {}, {}, {bundle}), false, "container_in_use"},
      {"installed, another owner too",
       verdict(own, id, Confidence::installedOwner, {}, {}, {bundle, root / "B.app"}), true,
       "container_in_use"},
      {"installed, no live owner", verdict(own, id, Confidence::installedOwner), true,
       "container_in_use"},
      {"installed, unverifiable paths",
       verdict(own, id, Confidence::installedOwner, {}, {}, {bundle}, false), true,
       "container_unverified"},
  };
  for (const Case& check : cases) {
    EXPECT_EQ(target.containerRetentionReason(check.ownership, check.preview), check.reason)
        << check.what;
  }
  // Without a verified team nothing is compared.
  target.teamIdentifier.reset();
  // Team X would give container_changed against TEAM, as in the "orphan, other team" case, but
  // here there is nothing to hold it against.
  EXPECT_EQ(target.containerRetentionReason(verdict(own, id, Confidence::verifiedOrphan, {}, {"X"}),
                                            false),
            std::nullopt);
}

}  // namespace
}  // namespace corvane
