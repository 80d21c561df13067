/*
 * Checks how a sandbox container folder is judged: who owned it, and whether that owner is gone.
 * Identity is gathered from the metadata file, an extended attribute and the folder name, then
 * tested against installed applications, the recorded bundle paths and applications found on disk.
 * Links, protected names, group containers and conflicting evidence settle the verdict before the
 * owner matters, and an orphan needs recorded locations that can be checked. Each verdict carries
 * an ordered list of evidence that ends with its reason. The tests build containers in a temporary
 * home, inspect them one by one, and finally scan the whole home.
 */
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <CleanupKit/Apps/ContainerOwnershipScanner.hpp>
#include <CleanupTestSupport/AppFixture.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

using Confidence = ContainerOwnershipConfidence;
using testing::AppFixture;
using testing::TemporaryDirectory;
namespace Verdict = ContainerOwnershipScanner::Verdict;

// A folder name that holds no bundle identifier, so whatever identity a verdict shows must come
// from the metadata or the attribute.
constexpr std::string_view uuidName = "6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F";

// Only the name, the identifier and the path vary between tests; the other constructor values are
// fixed fillers.
InstalledApp installedApp(std::string name, std::string bundleID, std::string path) {
  return InstalledApp(std::move(name), std::move(bundleID), std::move(path), "1.0", 0, 0, false,
                      true);
}

// Metadata shaped like the container manager's: the owner at the top, the rest nested.
PropertyValue::Dictionary metadata(const std::string& owner,
                                   const std::vector<std::string>& applicationBundles = {},
                                   const std::vector<std::string>& teams = {}) {
  // Each bundle gets its own dictionary in a list, so finding every recorded path means walking
  // arrays as well as dictionaries.
  PropertyValue::Array parameters;
  for (const std::string& bundle : applicationBundles) {
    parameters.emplace_back(PropertyValue::Dictionary{{"application_bundle", bundle}});
  }
  // The signing identifier repeats the owner, so this metadata agrees with itself unless a test
  // adds something that differs.
  PropertyValue::Dictionary validation{{"SandboxProfileDataValidationParametersKey", parameters},
                                       {"signingIdentifier", owner}};
  PropertyValue::Array teamEntries;
  for (const std::string& team : teams) {
    teamEntries.emplace_back(PropertyValue::Dictionary{{"teamIdentifier", team}});
  }
  // Added even when no team is given, so the metadata then holds an empty list rather than lacking
  // the key.
  validation.emplace("Entitlements", teamEntries);
  return {{"MCMMetadataIdentifier", owner},
          {"MCMMetadataContentClass", 2},
          {"MCMMetadataInfo",
           PropertyValue::Dictionary{{"SandboxProfileDataValidationInfo", validation}}}};
}

class ContainerOwnershipScannerTests : public ::testing::Test {
 protected:
  // Declared before fixture, which is built from it and must be destroyed first.
  TemporaryDirectory root;
  AppFixture fixture{root};

  [[nodiscard]] std::string containers() const { return fixture.homePath("Library/Containers"); }
  [[nodiscard]] std::string groups() const { return fixture.homePath("Library/Group Containers"); }
  // Gives the path of the executable inside the bundle, not of the bundle, so the scanner has to
  // find the enclosing ".app" itself. It creates nothing on disk, so the application counts as
  // gone until a test makes it.
  [[nodiscard]] std::string recorded(std::string_view bundle) const {
    return Path::appendingComponent(fixture.applications(), bundle) + "/Contents/MacOS/Main";
  }
  // Writes the metadata file and returns the folder's path. Calling it again with the same name
  // puts new metadata in the same container, which the loops below rely on.
  std::string container(std::string_view name, const PropertyValue::Dictionary& values,
                        PropertyList::Format format = PropertyList::Format::xml) const {
    const std::string path = Path::appendingComponent(containers(), name);
    fixture.writeContainerMetadata(path, values, format);
    return path;
  }
  // By default no application is installed and the folder is an ordinary container, so a test
  // names only what differs from that.
  ContainerOwnership inspect(const std::string& path, const std::vector<InstalledApp>& apps = {},
                             bool isGroup = false) const {
    return ContainerOwnershipScanner::inspect(path, isGroup, apps, fixture.context);
  }
};

TEST_F(ContainerOwnershipScannerTests, RecordNormalisesItsListsAndConfidenceKeepsItsRawValues) {
  // The single values are folded into their lists, which come out sorted and without duplicates.
  // "TEAMB" joins "TEAMA", "/Applications/B.app" is given twice but kept once, and "/z", "/a",
  // "/z" becomes "/a", "/z".
  const ContainerOwnership record("/c", "com.example.a", std::nullopt, "TEAMB",
                                  "/Applications/B.app", Confidence::ambiguous, {"line"},
                                  {"/Applications/B.app", "/Applications/A.app"}, {"TEAMA"},
                                  {"/z", "/a", "/z"}, false);
  EXPECT_EQ(record.applicationBundlePaths,
            (std::vector<std::string>{"/Applications/A.app", "/Applications/B.app"}));
  EXPECT_EQ(record.teamIdentifiers, (std::vector<std::string>{"TEAMA", "TEAMB"}));
  EXPECT_EQ(record.liveOwnerPaths, (std::vector<std::string>{"/a", "/z"}));
  ContainerOwnership same = record;
  EXPECT_EQ(std::hash<ContainerOwnership>{}(same), std::hash<ContainerOwnership>{}(record));
  // Changing one list is enough to make two records differ, so the live owners take part in
  // equality.
  same.liveOwnerPaths.clear();
  EXPECT_NE(same, record);

  // The enumerator has an underscore because "protected" is a C++ keyword; the raw value leaves it
  // out.
  EXPECT_EQ(rawValue(Confidence::protected_), "protected");
  EXPECT_EQ(fromRaw<Confidence>("verifiedOrphan"), Confidence::verifiedOrphan);
  EXPECT_EQ(fromRaw<Confidence>("unreadable"), Confidence::unreadable);
  // Raw values are matched with exact case, and an unknown one gives no value instead of a
  // default.
  EXPECT_EQ(fromRaw<Confidence>("Protected"), std::nullopt);
}

TEST_F(ContainerOwnershipScannerTests,
       GoneApplicationMakesAVerifiedOrphanFromEitherMetadataFormat) {
  // The second pass replaces the XML file with a binary one in the same folder, and every
  // expectation has to hold unchanged.
  for (const PropertyList::Format format :
       {PropertyList::Format::xml, PropertyList::Format::binary}) {
    const std::string path = container(
        uuidName, metadata("com.example.Gone", {recorded("Gone.app")}, {"TEAM1"}), format);
    const ContainerOwnership verdict = inspect(path);
    EXPECT_EQ(verdict.confidence, Confidence::verifiedOrphan);
    EXPECT_EQ(verdict.path, path);
    // The bundle identifier is lower-cased for comparison, while the signing identifier and the
    // evidence keep the recorded spelling.
    EXPECT_EQ(verdict.bundleID, "com.example.gone");
    EXPECT_EQ(verdict.signingIdentifier, "com.example.Gone");
    EXPECT_EQ(verdict.teamIdentifier, "TEAM1");
    EXPECT_EQ(verdict.applicationBundlePath, recorded("Gone.app"));
    EXPECT_TRUE(verdict.hasVerifiableApplicationPaths);
    EXPECT_TRUE(verdict.liveOwnerPaths.empty());
    // The order is part of the contract: identifiers first, then the team, then the recorded path,
    // and the reason for the verdict last. Other tests read the reason with back().
    EXPECT_EQ(verdict.evidence, (std::vector<std::string>{
                                    "MCMMetadataIdentifier=com.example.Gone",
                                    "signingIdentifier=com.example.Gone",
                                    "teamIdentifier=TEAM1",
                                    "original application_bundle=" + recorded("Gone.app"),
                                    std::string(Verdict::ownerGone),
                                }));
  }
}

TEST_F(ContainerOwnershipScannerTests, AnyLivingOwnerMakesAnInstalledOwner) {
  const std::string path =
      container("com.example.Editor.helper",
                metadata("com.example.Editor.helper", {recorded("Gone App.app")}));
  // Nothing claims it yet.
  EXPECT_EQ(inspect(path).confidence, Confidence::verifiedOrphan);

  // An installed application whose identifier the container's carries (one of its helpers).
  const InstalledApp editor = installedApp("Editor", "com.example.Editor", "/Apps/Editor.app");
  // "com.example.Editor.helper" extends "com.example.Editor" by a further dotted part, which is
  // enough for the application to own the container.
  ContainerOwnership verdict = inspect(path, {editor});
  EXPECT_EQ(verdict.confidence, Confidence::installedOwner);
  EXPECT_EQ(verdict.liveOwnerPaths, std::vector<std::string>{"/Apps/Editor.app"});
  // The recorded path is still one that could be checked. The living owner, not a doubtful
  // location, is what changed the verdict.
  EXPECT_TRUE(verdict.hasVerifiableApplicationPaths);
  EXPECT_EQ(verdict.evidence.back(), Verdict::ownerPresent);

  // An installed application whose name, in another case and spacing, is the recorded stem.
  const InstalledApp renamed = installedApp("gone-APP", "org.other.Id", "/Apps/Whatever.app");
  // "gone-APP" and the stem of "Gone App.app" match once case and separators are ignored. The
  // identifier and path of this application have nothing in common with the container's.
  EXPECT_EQ(inspect(path, {renamed}).liveOwnerPaths,
            std::vector<std::string>{"/Apps/Whatever.app"});

  // The recorded bundle still on disk, though no list knows it.
  const std::string bundle = fixture.makeApp(fixture.applications(), "Gone App.app", "x.y.z");
  EXPECT_EQ(inspect(path).liveOwnerPaths, std::vector<std::string>{bundle});
  // Has to go before the next step, or the recorded bundle would still be found and hide whether
  // the locator works.
  std::filesystem::remove_all(bundle);

  // Reinstalled somewhere else: only the locator knows it.
  const std::string moved =
      fixture.makeApp(fixture.homeApplications(), "Tools/Moved.app", "COM.EXAMPLE.EDITOR.HELPER");
  // The application sits one folder below the home applications and spells its identifier in
  // capitals, so the search must go into subfolders and ignore case.
  verdict = inspect(path);
  EXPECT_EQ(verdict.confidence, Confidence::installedOwner);
  EXPECT_EQ(verdict.liveOwnerPaths, std::vector<std::string>{moved});
}

TEST_F(ContainerOwnershipScannerTests, AnApplicationFoundOnlyInATrashProvesNothing) {
  const std::string path =
      container(uuidName, metadata("com.example.Gone", {recorded("Gone.app")}));
  // Covers the user's own trash, a trash on a mounted drive, one on a volume, and the one below a
  // ".local/share" folder. The last place is an ordinary folder and serves as the control.
  for (const std::string& place : {
           fixture.context.userTrashFolder() + "/Apps",
           root / "media/usb/.Trash-0/files",
           root / "volume/.Trash/0/Apps",
           root / "other/.local/share/Trash/files",
           root / "ordinary/Apps",
       }) {
    const std::string bundle = fixture.makeApp(place, "Gone.app", "com.example.Gone");
    // A copy, so the changed search root lasts for one pass and the shared fixture stays as it
    // was.
    PlatformContext context = fixture.context;
    // Points one search root at the place under test. Otherwise the application would not be found
    // at all, and the trash rule would not be reached.
    context.applicationRoots[2] = place;
    const ContainerOwnership verdict = ContainerOwnershipScanner::inspect(path, false, {}, context);
    // The same bundle with the same identifier counts as an owner here, which shows that the
    // refusals above depend on the place and not on the bundle.
    if (place == root / "ordinary/Apps") {
      EXPECT_EQ(verdict.confidence, Confidence::installedOwner);
      EXPECT_EQ(verdict.liveOwnerPaths, std::vector<std::string>{bundle});
    } else {
      EXPECT_EQ(verdict.confidence, Confidence::verifiedOrphan) << place;
    }
  }
}

TEST_F(ContainerOwnershipScannerTests, UnverifiableRecordedLocationsNeverMakeAnOrphan) {
  const std::string& applications = fixture.applications();
  ASSERT_TRUE(FileSystem::createDirectories(root / "elsewhere").hasValue());
  // The applications folder exists here, so a verdict of "ambiguous" cannot come from the folder
  // itself being absent.
  ASSERT_TRUE(FileSystem::createDirectories(applications).hasValue());
  root.makeLink("system/Applications/Linked", root / "elsewhere");
  root.writeFile("system/Applications/file.txt");
  // Every entry belongs to an application that is not there, yet none gives an orphan, because its
  // absence cannot be proven from the recorded path. The last entry shows that one good path does
  // not make up for a doubtful one.
  for (const std::vector<std::string>& bundles : std::vector<std::vector<std::string>>{
           {},                                                            // nothing recorded
           {fixture.homePath("Downloads/Gone.app/Contents/MacOS/Main")},  // not a standard place
           {applications + "/../Applications/Gone.app"},                  // a ".." part
           {applications + "/Gone/Contents/MacOS/Main"},                  // no bundle in it
           {applications + "/Linked/Gone.app/Contents/MacOS/Main"},       // reached through a link
           {"Applications/Gone.app"},                                     // relative
           {applications + "/file.txt/Gone.app"},                 // cannot be examined (ENOTDIR)
           {recorded("Gone.app"), fixture.homePath("Gone.app")},  // one of two is unverifiable
       }) {
    const std::string path = container(uuidName, metadata("com.example.Gone", bundles));
    const ContainerOwnership verdict = inspect(path);
    EXPECT_EQ(verdict.confidence, Confidence::ambiguous) << ::testing::PrintToString(bundles);
    // The reason must be the location. Ambiguous alone could also mean conflicting evidence or an
    // identity known only by name.
    EXPECT_EQ(verdict.evidence.back(), Verdict::locationUnverifiable);
    EXPECT_FALSE(verdict.hasVerifiableApplicationPaths);
    // The identity is still reported: an unverifiable location casts doubt on the owner's absence,
    // not on who the owner was.
    EXPECT_EQ(verdict.bundleID, "com.example.gone");
  }
}

TEST_F(ContainerOwnershipScannerTests, ProtectedAndConflictingEvidenceNeverReachTheOwnerTests) {
  const std::string team = "teamIdentifier=";
  struct Case {
    std::string folder;
    PropertyValue::Dictionary values;
    Confidence confidence;
    std::optional<std::string> bundleID;
    std::vector<std::string> evidence;
  };
  // Evidence is compared as a whole, so a case fails if the scanner adds a line or changes the
  // order. Protected names match in any letter case and also with a suffix, as in the
  // "uninstall-helper" entry. The conflict cases keep the identifier as recorded, while the
  // name-only case lower-cases it. Two teams conflict even when the identifiers agree, and the one
  // shown is "TEAMA", first in sorted order though recorded second.
  for (const Case& check : std::vector<Case>{
           {"com.apple.Safari",
            {},
            Confidence::protected_,
            std::nullopt,
            {"directory bundle ID=com.apple.Safari", std::string(Verdict::systemOrOwn)}},
           {"COM.APPLE.NOTES",
            {},
            Confidence::protected_,
            std::nullopt,
            {"directory bundle ID=COM.APPLE.NOTES", std::string(Verdict::systemOrOwn)}},
           {std::string(uuidName),
            {{"MCMMetadataIdentifier", "Com.Apple.Mail"}},
            Confidence::protected_,
            "Com.Apple.Mail",
            {"MCMMetadataIdentifier=Com.Apple.Mail", std::string(Verdict::systemOrOwn)}},
           {std::string(uuidName),
            {{"MCMMetadataIdentifier", "ZIR.ORUZIRU.ROD"}},
            Confidence::protected_,
            "ZIR.ORUZIRU.ROD",
            {"MCMMetadataIdentifier=ZIR.ORUZIRU.ROD", std::string(Verdict::systemOrOwn)}},
           {"zir.oruziru.rod.uninstall-helper",
            {},
            Confidence::protected_,
            std::nullopt,
            {"directory bundle ID=zir.oruziru.rod.uninstall-helper",
             std::string(Verdict::systemOrOwn)}},
           {"Random Folder",
            {},
            Confidence::ambiguous,
            std::nullopt,
            {std::string(Verdict::unverifiable)}},
           {std::string(uuidName),
            {{"MCMMetadataIdentifier", "com.example.A"}, {"signingIdentifier", "com.example.B"}},
            Confidence::ambiguous,
            "com.example.A",
            {"MCMMetadataIdentifier=com.example.A", "signingIdentifier=com.example.B",
             std::string(Verdict::conflicting)}},
           {std::string(uuidName),
            metadata("com.example.Two", {}, {"TEAMB", "TEAMA"}),
            Confidence::ambiguous,
            "com.example.Two",
            {"MCMMetadataIdentifier=com.example.Two", "signingIdentifier=com.example.Two",
             team + "TEAMA", std::string(Verdict::conflicting)}},
           {std::string(uuidName),
            {{"MCMMetadataIdentifier", "plainword"}},
            Confidence::ambiguous,
            "plainword",
            {"MCMMetadataIdentifier=plainword", std::string(Verdict::conflicting)}},
           {"com.example.NameOnly",
            {},
            Confidence::ambiguous,
            "com.example.nameonly",
            {"directory bundle ID=com.example.NameOnly", std::string(Verdict::nameOnly)}},
       }) {
    const std::string path = Path::appendingComponent(containers(), check.folder);
    // Several cases share one folder name, so metadata from an earlier case has to be cleared away
    // first.
    std::filesystem::remove_all(path);
    // Empty values stand for a container without any metadata file, which leaves the folder name
    // as the only possible evidence.
    if (check.values.empty()) {
      ASSERT_TRUE(FileSystem::createDirectories(path).hasValue());
    } else {
      fixture.writeContainerMetadata(path, check.values);
    }
    // Even an installed owner does not change these verdicts.
    const ContainerOwnership verdict = inspect(
        path, {installedApp("Example", "com.example.A", fixture.applications() + "/A.app")});
    EXPECT_EQ(verdict.confidence, check.confidence) << check.folder;
    EXPECT_EQ(verdict.bundleID, check.bundleID) << check.folder;
    EXPECT_EQ(verdict.evidence, check.evidence) << check.folder;
    // No live owner is reported, although one of the cases names the very identifier of the
    // installed application.
    EXPECT_TRUE(verdict.liveOwnerPaths.empty());
  }
}

TEST_F(ContainerOwnershipScannerTests, GroupContainersAreAlwaysShared) {
  // One group is confirmed by its metadata and the other is known only by its folder name. Both
  // must end in the same verdict, so better evidence does not turn a group into an orphan.
  const std::string confirmed = Path::appendingComponent(groups(), "TEAM1.com.example.Group");
  fixture.writeContainerMetadata(confirmed, {{"MCMMetadataIdentifier", "TEAM1.com.example.Group"}});
  const std::string named = Path::appendingComponent(groups(), "group.com.example.Named");
  ASSERT_TRUE(FileSystem::createDirectories(named).hasValue());
  for (const std::string& path : {confirmed, named}) {
    const ContainerOwnership verdict = inspect(path, {}, true);
    EXPECT_EQ(verdict.confidence, Confidence::ambiguous) << path;
    EXPECT_EQ(verdict.evidence.back(), Verdict::sharedGroup) << path;
    // For both folders the identifier is the lower-cased folder name, including a team or "group."
    // prefix.
    EXPECT_EQ(verdict.bundleID, Text::lowercased(Path::lastComponent(path)));
  }
}

TEST_F(ContainerOwnershipScannerTests, LinkedContainersGetTheLinkVerdictWithThePathAsGiven) {
  const std::string real =
      container(uuidName, metadata("com.example.Gone", {recorded("Gone.app")}));
  // Proves that the target itself is a verified orphan. If it were not, the ambiguous verdicts
  // below could have a cause other than the link.
  ASSERT_EQ(inspect(real).confidence, Confidence::verifiedOrphan);
  const std::string link = containers() + "/com.example.Link";
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  // Puts the link one level higher, so the container folder at the end of the path is real and
  // only one of its parents is a link.
  root.makeLink("home/Library/LinkedContainers", containers());
  const std::string below =
      fixture.homePath("Library/LinkedContainers") + "/" + std::string(uuidName);
  // The trailing slash matters: with it, the system follows the link even in calls that otherwise
  // examine the link itself.
  for (const std::string& path : {link, below, link + "/"}) {
    const ContainerOwnership verdict = inspect(path);
    EXPECT_EQ(verdict.confidence, Confidence::ambiguous) << path;
    EXPECT_EQ(verdict.path, path);
    // The link verdict stands alone. None of the target's metadata shows up as evidence, nor does
    // its identifier.
    EXPECT_EQ(verdict.evidence, std::vector<std::string>{std::string(Verdict::linked)}) << path;
    EXPECT_EQ(verdict.bundleID, std::nullopt);
  }
}

TEST_F(ContainerOwnershipScannerTests, ContainerAttributeIsEvidenceAndMustAgree) {
  // Not every file system stores these attributes, so the test is skipped where they cannot be
  // written.
  if (!AppFixture::supportsUserAttributes(root.path())) {
    GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
  }
  // A failed assertion leaves only this lambda, not the test, but it is still recorded as a
  // failure.
  const auto setAttribute = [](const std::string& path, std::string_view value) {
    ASSERT_EQ(::setxattr(path.c_str(), "user.com.apple.containermanager.identifier", value.data(),
                         value.size(), 0),
              0);
  };
  // The attribute alone confirms an identifier; trailing NUL and line breaks are not part of it.
  const std::string attributed = containers() + "/" + std::string(uuidName);
  ASSERT_TRUE(FileSystem::createDirectories(attributed).hasValue());
  // The explicit length of 18 covers the 16 characters of the identifier, the line break and the
  // NUL, which a plain string literal would lose.
  setAttribute(attributed, std::string_view("com.example.Attr\n\0", 18));
  ContainerOwnership verdict = inspect(attributed);
  EXPECT_EQ(verdict.bundleID, "com.example.attr");
  // The attribute settles who the owner was, but it records no application path, so the verdict
  // stops at the unverifiable location.
  EXPECT_EQ(verdict.evidence,
            (std::vector<std::string>{"container xattr=com.example.Attr",
                                      std::string(Verdict::locationUnverifiable)}));

  // An attribute naming another owner than the metadata.
  const std::string disputed = container("Disputed", metadata("com.example.A"));
  setAttribute(disputed, "com.example.B");
  verdict = inspect(disputed);
  EXPECT_EQ(verdict.confidence, Confidence::ambiguous);
  // The signing identifier agrees with the metadata, yet two sources against one do not settle the
  // matter. Any disagreement is a conflict, and all three values are listed.
  EXPECT_EQ(verdict.evidence,
            (std::vector<std::string>{
                "MCMMetadataIdentifier=com.example.A", "container xattr=com.example.B",
                "signingIdentifier=com.example.A", std::string(Verdict::conflicting)}));

  // Bytes that are not text are no evidence at all.
  const std::string garbled = container("Garbled", metadata("com.example.G", {recorded("G.app")}));
  // These two bytes are not valid UTF-8. Were they taken as an identifier, they would disagree
  // with the metadata and turn the verdict into a conflict.
  setAttribute(garbled, "\xff\xfe");
  EXPECT_EQ(inspect(garbled).confidence, Confidence::verifiedOrphan);
}

TEST_F(ContainerOwnershipScannerTests, HostileMetadataIsReadSafelyOrNotAtAll) {
  // Keys in any case, at any depth; values that are not text, or empty, do not count.
  const std::string nested =
      container("Nested", {{"mcmmetadataidentifier", "com.example.Deep"},
                           {"deeper", PropertyValue::Array{PropertyValue::Dictionary{
                                          {"MCMMetadataIdentifier", 42},
                                          {"Application_Bundle", recorded("Deep.app")},
                                          {"SIGNINGIDENTIFIER", ""}}}}});
  // The lower-case key supplies the owner and the nested one the bundle path. The number 42 under
  // the identifier key is passed over, so it neither replaces "com.example.Deep" nor conflicts
  // with it.
  ContainerOwnership verdict = inspect(nested);
  EXPECT_EQ(verdict.confidence, Confidence::verifiedOrphan);
  // An empty signing identifier is reported as none rather than as an empty string, which would
  // otherwise disagree with the owner.
  EXPECT_EQ(verdict.signingIdentifier, std::nullopt);

  // A metadata file that is a pipe or a device is never opened for reading, and a list that is
  // no dictionary counts as none.
  const std::string piped = containers() + "/com.example.Piped";
  ASSERT_TRUE(FileSystem::createDirectories(piped).hasValue());
  // Opening a pipe for reading normally waits until someone writes to it, so a scanner that opened
  // this one would hang the test.
  ASSERT_EQ(::mkfifo((piped + "/.com.apple.containermanagerd.metadata.plist").c_str(), 0644), 0);
  const std::string device = containers() + "/com.example.Device";
  // Reading this device never reaches an end, so the check on the file type has to come before any
  // read, and it has to look at what the link points to.
  root.makeLink(
      "home/Library/Containers/com.example.Device/.com.apple.containermanagerd.metadata.plist",
      "/dev/zero");
  const std::string listed = containers() + "/com.example.Listed";
  ASSERT_TRUE(FileSystem::createDirectories(listed).hasValue());
  // A well-formed property list whose top level is an array. The identifier inside it must not be
  // picked up just because it is text.
  ASSERT_TRUE(FileSystem::writeAtomically(
                  listed + "/.com.apple.containermanagerd.metadata.plist",
                  PropertyList::serialize(PropertyValue(PropertyValue::Array{"com.example.X"}),
                                          PropertyList::Format::xml)
                      .value())
                  .hasValue());
  // All three folders are named like identifiers, so falling back to the name is what shows that
  // the metadata was ignored.
  for (const std::string& path : {piped, device, listed}) {
    verdict = inspect(path);
    EXPECT_EQ(verdict.evidence.back(), Verdict::nameOnly) << path;
  }
}

TEST_F(ContainerOwnershipScannerTests, ScanJudgesContainersThenGroupsAndStopsWhenCancelled) {
  const std::string gone =
      container("com.example.Gone", metadata("com.example.Gone", {recorded("Gone.app")}));
  const std::string apple = container("com.apple.Notes", {});
  // A plain file among the containers is not judged, which is why the scan below gives three
  // verdicts and not four.
  root.writeFile("home/Library/Containers/stray-file");
  const std::string group = Path::appendingComponent(groups(), "group.com.example.Shared");
  ASSERT_TRUE(FileSystem::createDirectories(group).hasValue());

  // An empty cancel callback means that the scan runs to its end.
  std::vector<ContainerOwnership> verdicts =
      ContainerOwnershipScanner::scan(fixture.home(), {}, {}, fixture.context);
  ASSERT_EQ(verdicts.size(), 3u);
  // Containers come in name order, not in order of creation: "com.apple.Notes" was made after
  // "com.example.Gone" but is judged first. Groups follow after all containers.
  EXPECT_EQ(verdicts[0].path, apple);
  EXPECT_EQ(verdicts[0].confidence, Confidence::protected_);
  EXPECT_EQ(verdicts[1].path, gone);
  EXPECT_EQ(verdicts[1].confidence, Confidence::verifiedOrphan);
  EXPECT_EQ(verdicts[2].path, group);
  EXPECT_EQ(verdicts[2].evidence.back(), Verdict::sharedGroup);

  int asked = 0;
  // The callback answers no the first time and yes from then on. The scan asks before each folder,
  // so one verdict is finished and kept when it stops.
  verdicts = ContainerOwnershipScanner::scan(
      fixture.home(), {}, [&] { return ++asked > 1; }, fixture.context);
  ASSERT_EQ(verdicts.size(), 1u);
  // Cancelled from the first question on, the scan returns an empty list.
  EXPECT_TRUE(ContainerOwnershipScanner::scan(
                  fixture.home(), {}, [] { return true; }, fixture.context)
                  .empty());

  // Without a containers folder the group containers are still judged.
  std::filesystem::remove_all(containers());
  verdicts = ContainerOwnershipScanner::scan(fixture.home(), {}, {}, fixture.context);
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_EQ(verdicts[0].path, group);
}

}  // namespace
}  // namespace corvane
