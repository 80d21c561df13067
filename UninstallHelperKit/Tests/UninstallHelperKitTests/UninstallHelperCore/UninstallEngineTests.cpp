/*
 * Runs whole moves to the Trash on real folders and checks the result, the journal and where the
 * bundle lies afterwards. A request is captured first and records the identities of the bundle and
 * its folder; moveToTrash then checks them, stages the bundle, and commits it to the Trash or puts
 * it back. Hooks run between these steps, so a case can fail or change the disk at a chosen
 * moment. Bundles are followed by file identity, because several cases put another folder under
 * the same name.
 */
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <UninstallHelperCore/FileOperations.hpp>
#include <UninstallHelperCore/UninstallEngine.hpp>

#include "HelperFixtures.hpp"

namespace corvane {
namespace {

using testing::MoveFixture;
using Disposition = UninstallResult::Disposition;
using Hooks = UninstallEngine::Hooks;
using Failure = UninstallCoreFailure;

constexpr std::string_view bundle = "Viewer.app";

// Where the requested bundle is after the move.
enum class Place {
  applications,  // where it was
  trash,         // at the result's destination
  staging,       // at the result's recovery path
  elsewhere,     // where the case itself put it
};

// One row of the outcome table. The initial values let a case name just what differs from a plain
// move, and designated initializers must keep the order of the members. The defaults do not
// describe a finished move: a moved bundle must also set journalState and place.
struct MoveCase {
  std::string name;
  // Prepares the machine before the request is captured.
  std::function<void(const MoveFixture&)> before = [](const MoveFixture&) {};
  // The request; by default the one captured for Viewer.app.
  std::function<UninstallRequest(const MoveFixture&)> request = [](const MoveFixture& machine) {
    return machine.request(bundle);
  };
  // Changes the machine after the request was captured.
  std::function<void(const MoveFixture&)> after = [](const MoveFixture&) {};
  // The hooks may keep a reference to the machine, so the machine has to outlive the move.
  std::function<Hooks(const MoveFixture&)> hooks = [](const MoveFixture&) { return Hooks{}; };
  // Works on the test's own copy of the context, after the request was captured.
  std::function<void(TrustedUninstallContext&)> context = [](TrustedUninstallContext&) {};
  Disposition disposition = Disposition::moved;
  std::optional<std::string> reason;
  // Stays empty for refusals that no system call caused, such as a protected name.
  std::optional<int> errorNumber;
  std::optional<std::string> journalState;  // nothing: no transaction was made
  Place place = Place::applications;
};

// Even root is a wrong owner here, since the Trash has to belong to the user whose home it is in.
const auto unsafeTrash = [](const MoveFixture& machine) {
  ASSERT_EQ(::chown(machine.trashFiles().c_str(), 0, 0), 0);
};

// A hook failing with an error of another kind than the file engine's.
Hooks::Hook failingWithText() {
  return [] { return Expected<void, Hooks::Failure>(Unexpected(Hooks::Failure("hook broke"))); };
}

// The failure is copied into the hook, which runs after this function has returned. The engine is
// expected to pass its code and errno on, while a text failure becomes the general
// "helper_operation_failed".
Hooks::Hook failingWith(Failure failure) {
  return [failure] { return Expected<void, Hooks::Failure>(Unexpected(Hooks::Failure(failure))); };
}

// Wraps an action that only changes the disk. The hook reports success, so whatever goes wrong
// later comes from the engine's own checks.
Hooks::Hook doing(std::function<void()> action) {
  return [action = std::move(action)] {
    action();
    return Expected<void, Hooks::Failure>();
  };
}

// The destination name the journal of the only transaction names right now.
std::string journalDestination(const MoveFixture& machine) {
  const std::vector<std::string> transactions = testing::entries(machine.staging());
  // Gives an empty name when there is not exactly one transaction, or when the journal does not
  // name a destination yet. It is meant for beforeCommit, when the name about to be tried is
  // already recorded.
  if (transactions.size() != 1) {
    return {};
  }
  const nlohmann::json journal =
      testing::readJournal(machine.staging() + "/" + transactions[0] + "/journal.json");
  return journal.value("destinationName", "");
}

// Rows without a journalState are refused before staging. In the others the hook's position
// decides the outcome: a failure before the bundle was staged is a rejection, and a later one
// makes the engine put the bundle back or, if it cannot, keep it in staging.
std::vector<MoveCase> moveCases() {
  std::vector<MoveCase> cases;
  cases.push_back({.name = "moved", .journalState = "moved", .place = Place::trash});
  // Capturing this path works, but the move is refused because the bundle does not lie directly in
  // the applications folder.
  cases.push_back({.name = "in a sub-folder",
                   .before =
                       [](const MoveFixture& machine) {
                         machine.addBundle(bundle, "org.example.Viewer",
                                           machine.root().makeFolder("Applications/Tools"));
                       },
                   .request =
                       [](const MoveFixture& machine) {
                         return UninstallEngine::captureRequest(machine.applications() +
                                                                "/Tools/Viewer.app")
                             .value();
                       },
                   .disposition = Disposition::rejected,
                   .reason = "helper_source_path_rejected"});
  // The name alone is enough for the refusal, before anything is staged.
  cases.push_back({.name = "without .app",
                   .before = [](const MoveFixture& machine) { machine.addBundle("Viewer"); },
                   .request = [](const MoveFixture& machine) { return machine.request("Viewer"); },
                   .disposition = Disposition::rejected,
                   .reason = "helper_protected_application"});
  cases.push_back(
      {.name = "the product by its name",
       .before = [](const MoveFixture& machine) { machine.addBundle("CorVane Beta.app"); },
       .request = [](const MoveFixture& machine) { return machine.request("CorVane Beta.app"); },
       .disposition = Disposition::rejected,
       .reason = "helper_protected_application"});
  // The old bundle is moved out first so that the new one can take its name. The name is the same
  // as in the plain move, so the refusal must come from the bundle identifier.
  cases.push_back({.name = "a system bundle",
                   .before =
                       [](const MoveFixture& machine) {
                         ::rename((machine.applications() + "/Viewer.app").c_str(),
                                  (machine.root() / "old").c_str());
                         machine.addBundle(bundle, "com.apple.Safari");
                       },
                   .disposition = Disposition::rejected,
                   .reason = "helper_protected_application"});
  // The old bundle still exists outside, so the new one has another inode. The place is elsewhere
  // because the path now leads to a bundle the request does not mean.
  cases.push_back({.name = "replaced after the preview",
                   .after =
                       [](const MoveFixture& machine) {
                         ::rename((machine.applications() + "/Viewer.app").c_str(),
                                  (machine.root() / "old").c_str());
                         machine.addBundle(bundle);
                       },
                   .disposition = Disposition::rejected,
                   .reason = "helper_source_identity_changed",
                   .place = Place::elsewhere});
  // The bundle is renamed into the new folder and keeps its identity. Only the parent differs, so
  // this shows that the parent is checked in its own right, and the bundle counts as still in
  // place.
  cases.push_back({.name = "folder replaced after the preview",
                   .after =
                       [](const MoveFixture& machine) {
                         ::rename(machine.applications().c_str(), (machine.root() / "old").c_str());
                         machine.root().makeFolder("Applications");
                         ::rename((machine.root() / "old/Viewer.app").c_str(),
                                  (machine.applications() + "/Viewer.app").c_str());
                       },
                   .disposition = Disposition::rejected,
                   .reason = "helper_source_parent_changed"});
  // rmdir takes only an empty folder, which the fixture's Trash still is at this point.
  cases.push_back(
      {.name = "no Trash",
       .after = [](const MoveFixture& machine) { ::rmdir(machine.trashFiles().c_str()); },
       .disposition = Disposition::rejected,
       .reason = "helper_open_failed",
       .errorNumber = ENOENT});
  cases.push_back({.name = "a Trash of another user",
                   .after = unsafeTrash,
                   .disposition = Disposition::rejected,
                   .reason = "helper_directory_unsafe"});
  // The Trash itself is unchanged here. Rights on a folder above it matter too, because whoever
  // can write there could swap what lies below.
  cases.push_back(
      {.name = "a home others may write to",
       .after = [](const MoveFixture& machine) { ::chmod(machine.home().c_str(), 0770); },
       .disposition = Disposition::rejected,
       .reason = "helper_directory_unsafe"});
  // Any value other than the effective user will do, since the staging folders must belong to the
  // user the engine runs as.
  cases.push_back(
      {.name = "not the staging owner",
       .context = [](TrustedUninstallContext& context) { context.stagingOwner = ::geteuid() + 1; },
       .disposition = Disposition::rejected,
       .reason = "helper_invalid_context"});
  // A taken name is no failure: the bundle goes in under another name. The test after this table
  // checks the form of that name.
  cases.push_back({.name = "a taken Trash name",
                   .before =
                       [](const MoveFixture& machine) {
                         machine.root().makeFolder("home/.local/share/Trash/files/Viewer.app");
                       },
                   .journalState = "moved",
                   .place = Place::trash});
  // The name is free among the files but its info record exists, so both must be free for a name
  // to be used.
  cases.push_back({.name = "a taken info name",
                   .before =
                       [](const MoveFixture& machine) {
                         machine.root().writeFile(
                             "home/.local/share/Trash/info/Viewer.app.trashinfo", "stale");
                       },
                   .journalState = "moved",
                   .place = Place::trash});
  // Something new stands at the old path when the engine looks again. The bundle then stays in
  // staging, because putting it back would clash with the newcomer.
  cases.push_back({.name = "the old name retaken while staged",
                   .hooks =
                       [](const MoveFixture& machine) {
                         return Hooks{.afterStage = doing([&machine] {
                                        machine.root().makeFolder("Applications/Viewer.app");
                                      })};
                       },
                   .disposition = Disposition::retainedStaging,
                   .reason = "helper_source_reappeared",
                   .errorNumber = EEXIST,
                   .journalState = "retained_staging",
                   .place = Place::staging});
  // At this hook the journal exists but the bundle has not moved, so there is nothing to put back
  // and the result is a plain rejection.
  cases.push_back(
      {.name = "afterPrepare failing",
       .hooks = [](const MoveFixture&) { return Hooks{.afterPrepare = failingWithText()}; },
       .disposition = Disposition::rejected,
       .reason = "helper_operation_failed",
       .journalState = "rejected"});
  // The bundle has already left its folder here, so the failure must lead to putting it back. The
  // result keeps the hook's own code and EIO.
  cases.push_back({.name = "afterStage failing in the file engine",
                   .hooks =
                       [](const MoveFixture&) {
                         return Hooks{.afterStage =
                                          failingWith(Failure::posix("helper_stat_failed", EIO))};
                       },
                   .disposition = Disposition::recoveredOriginal,
                   .reason = "helper_stat_failed",
                   .errorNumber = EIO,
                   .journalState = "recovered_original"});
  cases.push_back(
      {.name = "afterCapture failing",
       .hooks = [](const MoveFixture&) { return Hooks{.afterCapture = failingWithText()}; },
       .disposition = Disposition::recoveredOriginal,
       .reason = "helper_operation_failed",
       .journalState = "recovered_original"});
  cases.push_back(
      {.name = "beforeCommit failing",
       .hooks = [](const MoveFixture&) { return Hooks{.beforeCommit = failingWithText()}; },
       .disposition = Disposition::recoveredOriginal,
       .reason = "helper_operation_failed",
       .journalState = "recovered_original"});
  // The new folder gets the right owner and mode, so only its identity gives it away. The check
  // made before staging is thus repeated before the bundle goes in.
  cases.push_back(
      {.name = "the Trash swapped while staged",
       .hooks =
           [](const MoveFixture& machine) {
             return Hooks{
                 .afterCapture = doing([&machine] {
                   ::rename(machine.trashFiles().c_str(), (machine.trash() + "/old").c_str());
                   machine.root().makeFolder("home/.local/share/Trash/files", 0700);
                   ::chown(machine.trashFiles().c_str(), MoveFixture::user, MoveFixture::group);
                 })};
           },
       .disposition = Disposition::recoveredOriginal,
       .reason = "helper_directory_binding_changed",
       .journalState = "recovered_original"});
  // The hook runs before each attempt and takes the name the journal has just recorded, the plain
  // one as well as those with a suffix. No attempt can succeed, so the engine reaches its limit
  // and puts the bundle back.
  cases.push_back({.name = "every Trash name taken",
                   .hooks =
                       [](const MoveFixture& machine) {
                         return Hooks{.beforeCommit = doing([&machine] {
                                        machine.root().makeFolder("home/.local/share/Trash/files/" +
                                                                  journalDestination(machine));
                                      })};
                       },
                   .disposition = Disposition::recoveredOriginal,
                   .reason = "helper_trash_collision_limit",
                   .journalState = "recovered_original"});
  // The commit finds no item to rename, and nothing is left to put back either. The result still
  // names the recovery path in staging, although the bundle now lies at "taken".
  cases.push_back({.name = "the staged bundle taken away",
                   .hooks =
                       [](const MoveFixture& machine) {
                         return Hooks{.beforeCommit = doing([&machine] {
                                        const std::string transaction =
                                            machine.staging() + "/" +
                                            testing::entries(machine.staging())[0];
                                        ::rename((transaction + "/item").c_str(),
                                                 (machine.root() / "taken").c_str());
                                      })};
                       },
                   .disposition = Disposition::retainedStaging,
                   .reason = "helper_rename_failed",
                   .errorNumber = ENOENT,
                   .journalState = "retained_staging",
                   .place = Place::elsewhere});
  return cases;
}

// The entries of the only transaction folder.
std::string onlyTransaction(const MoveFixture& machine) {
  // The value returned is the full path of the folder. A wrong count marks the test failed without
  // stopping it, so callers can get an empty string.
  const std::vector<std::string> transactions = testing::entries(machine.staging());
  EXPECT_EQ(transactions.size(), 1u);
  return transactions.empty() ? std::string() : machine.staging() + "/" + transactions[0];
}

TEST(UninstallEngineTests, EachOutcomeGivesItsResultJournalAndPlaceOnDisk) {
  for (const MoveCase& entry : moveCases()) {
    SCOPED_TRACE(entry.name);
    // Each case starts from a fresh machine, so what one case leaves in staging or the Trash
    // cannot affect the next.
    const MoveFixture machine;
    machine.addBundle(bundle);
    entry.before(machine);
    // The order matters: "before" shapes what the request records, while "after" makes the disk
    // differ from it.
    const UninstallRequest request = entry.request(machine);
    // Kept from the request, so the bundle can be recognized wherever it ends up.
    const UninstallFileIdentity item = request.expectedItem;
    entry.after(machine);
    TrustedUninstallContext context = machine.context();
    entry.context(context);
    const UninstallResult result =
        UninstallEngine::moveToTrash(request, context, entry.hooks(machine));

    EXPECT_EQ(result.disposition, entry.disposition);
    EXPECT_EQ(result.requestID, request.requestID);
    EXPECT_EQ(result.sourcePath, request.sourcePath);
    EXPECT_EQ(result.reason, entry.reason);
    EXPECT_EQ(result.errorNumber, entry.errorNumber);

    if (!entry.journalState) {
      // Refused before the staging folders: nothing was made or written.
      EXPECT_EQ(result.journalPath, std::nullopt);
      EXPECT_EQ(result.transactionID, std::nullopt);
      // Even the service folder is missing, so these refusals come before prepareStaging.
      EXPECT_TRUE(testing::entries(machine.anchor()).empty());
    } else {
      const std::string transaction = onlyTransaction(machine);
      EXPECT_EQ(result.transactionID, request.requestID.uuidString());
      EXPECT_EQ(result.journalPath, transaction + "/journal.json");
      const nlohmann::json journal = testing::readJournal(transaction + "/journal.json");
      EXPECT_EQ(journal["state"], *entry.journalState);
      // A missing reason reads as an empty string on both sides, so a moved bundle must have no
      // reason in its journal.
      EXPECT_EQ(journal.value("reason", ""), entry.reason.value_or(""));
    }

    const std::string& source = request.sourcePath;
    // True only if the path holds the requested bundle itself. The identity includes the owner, so
    // a bundle already handed to the user no longer matches.
    const auto itemAt = [&](const std::string& path) {
      struct stat status {};
      return ::lstat(path.c_str(), &status) == 0 && UninstallFileIdentity::of(status) == item;
    };
    if (entry.place != Place::trash) {
      // Only a moved bundle lands in the Trash, and only it leaves an info file there.
      EXPECT_EQ(result.destinationPath, std::nullopt);
      for (const std::string& name : testing::entries(machine.trashFiles())) {
        EXPECT_FALSE(itemAt(machine.trashFiles() + "/" + name)) << name;
      }
      std::vector<std::string> records = testing::entries(machine.trashInfo());
      std::erase(records, "Viewer.app.trashinfo");  // the fixture's stale record
      // The streamed text is evaluated only on failure, so front() is not called on an empty list.
      EXPECT_TRUE(records.empty()) << records.front();
    }
    // A recovery path is given for a bundle kept in staging and in no other outcome.
    if (entry.disposition == Disposition::retainedStaging) {
      EXPECT_EQ(result.recoveryPath, onlyTransaction(machine) + "/item");
    } else {
      EXPECT_EQ(result.recoveryPath, std::nullopt);
    }
    switch (entry.place) {
      case Place::applications:
        EXPECT_TRUE(itemAt(source));
        break;
      case Place::staging:
        // Without a recovery path lstat gets an empty path and fails, so the check fails rather
        // than reading an empty optional.
        EXPECT_TRUE(itemAt(result.recoveryPath.value_or("")));
        break;
      case Place::elsewhere:
        // This tells only that the old path no longer holds the requested bundle. Where it went
        // was decided by the case.
        EXPECT_FALSE(itemAt(source));
        break;
      case Place::trash: {
        // The lines below read the path directly, so the test must stop here if there is none.
        ASSERT_TRUE(result.destinationPath.has_value());
        // The same folder, now the user's.
        struct stat landed {};
        ASSERT_EQ(::lstat(result.destinationPath->c_str(), &landed), 0);
        // Device, inode and kind must be unchanged, which shows the bundle was renamed and not
        // copied. Only the owner may differ.
        UninstallFileIdentity handed = item;
        handed.owner = MoveFixture::user;
        EXPECT_EQ(UninstallFileIdentity::of(landed), handed);
        EXPECT_FALSE(itemAt(source));
        // Cuts off the folder and one slash. The next check puts the path together again, since
        // cutting by length would accept any folder with a path of the same length.
        const std::string name = result.destinationPath->substr(machine.trashFiles().size() + 1);
        EXPECT_EQ(*result.destinationPath, machine.trashFiles() + "/" + name);
        EXPECT_EQ(testing::readJournal(*result.journalPath)["destinationName"], name);
        // The item has left the transaction folder, and the journal stays behind as the record of
        // the move.
        EXPECT_EQ(testing::entries(onlyTransaction(machine)),
                  std::vector<std::string>{"journal.json"});
        const std::string record = machine.trashInfo() + "/" + name + ".trashinfo";
        // The comparison ends before the date, which differs from run to run. A missing record
        // reads as an empty string and fails.
        EXPECT_TRUE(FileSystem::readFile(record).valueOr("").starts_with(
            "[Trash Info]\nPath=" + source + "\nDeletionDate="));
        struct stat status {};
        ASSERT_EQ(::lstat(record.c_str(), &status), 0);
        // The record must be the user's own and private, although the process writing it runs with
        // other rights.
        EXPECT_EQ(status.st_uid, MoveFixture::user);
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        break;
      }
    }
  }
}

TEST(UninstallEngineTests, ATakenNameSendsTheBundleInUnderItsNameAndAnUpperCaseUuid) {
  const MoveFixture machine;
  machine.addBundle(bundle);
  machine.root().makeFolder("home/.local/share/Trash/files/Viewer.app");
  std::vector<std::string> attempts;
  // The hook only notes the name recorded in the journal, so the list shows every name tried, in
  // order.
  const Hooks hooks{.beforeCommit =
                        doing([&] { attempts.push_back(journalDestination(machine)); })};
  const UninstallResult result =
      UninstallEngine::moveToTrash(machine.request(bundle), machine.context(), hooks);
  ASSERT_EQ(result.disposition, Disposition::moved);
  // The first attempt meets the folder made above and the second one lands.
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(attempts[0], "Viewer.app");
  EXPECT_TRUE(attempts[1].starts_with("Viewer.app."));
  // "Viewer.app." has 11 characters, so the suffix starts at index 11.
  const std::optional<UUID> suffix = UUID::fromString(attempts[1].substr(11));
  ASSERT_TRUE(suffix.has_value()) << attempts[1];
  // Parsing and printing the suffix again must give the same text, which pins down the letter case
  // that parsing alone might accept either way.
  EXPECT_EQ(attempts[1].substr(11), suffix->uuidString());
  EXPECT_EQ(result.destinationPath, machine.trashFiles() + "/" + attempts[1]);
}

TEST(UninstallEngineTests, AnAbandonedRequestSentAgainIsRefusedWithoutAJournal) {
  const MoveFixture machine;
  machine.addBundle(bundle);
  const UninstallRequest request = machine.request(bundle);
  // Failing at afterPrepare leaves a transaction folder with its journal while the bundle is still
  // in place.
  const UninstallResult first = UninstallEngine::moveToTrash(
      request, machine.context(), Hooks{.afterPrepare = failingWithText()});
  ASSERT_EQ(first.disposition, Disposition::rejected);
  ASSERT_TRUE(first.journalPath.has_value());

  const UninstallResult replayed = UninstallEngine::moveToTrash(request, machine.context());
  // The same request id leads to the same folder name, so creating it fails with EEXIST. The
  // result names no journal, because the one on disk belongs to the first run.
  EXPECT_EQ(replayed,
            (UninstallResult{Disposition::rejected, request.requestID,
                             "helper_staging_create_failed", request.sourcePath, std::nullopt,
                             std::nullopt, std::nullopt, std::nullopt, EEXIST}));
  // The second run must not have touched the first run's journal or the bundle.
  EXPECT_EQ(testing::readJournal(*first.journalPath)["state"], "rejected");
  EXPECT_TRUE(FileSystem::isDirectory(machine.applications() + "/Viewer.app"));
}

TEST(UninstallEngineTests, CaptureRequestRecordsTheBundleAndItsFolderAsTheyAreNow) {
  const MoveFixture machine;
  const std::string path = machine.addBundle(bundle);
  const CoreExpected<UninstallRequest> request = UninstallEngine::captureRequest(path);
  ASSERT_TRUE(request.hasValue());
  // The test reads both identities from the disk itself, so the request is not compared with the
  // engine's own reading.
  struct stat item {};
  struct stat folder {};
  ASSERT_EQ(::lstat(path.c_str(), &item), 0);
  ASSERT_EQ(::lstat(machine.applications().c_str(), &folder), 0);
  EXPECT_EQ(request->sourcePath, path);
  EXPECT_EQ(request->expectedItem, UninstallFileIdentity::of(item));
  EXPECT_EQ(request->expectedParent, UninstallFileIdentity::of(folder));
  // Capturing the same path again gives a new id, so a request refused as a repeat can be replaced
  // by a newly captured one.
  EXPECT_NE(UninstallEngine::captureRequest(path)->requestID, request->requestID);

  // These are refused on their form. The trailing slash and the "/./" variant would lead to the
  // existing bundle if they were simply opened.
  for (const std::string& refused : {std::string("/"), path + "/", std::string("Viewer.app"),
                                     machine.applications() + "/./Viewer.app"}) {
    EXPECT_EQ(UninstallEngine::captureRequest(refused).error(),
              Failure::plain("helper_source_path_rejected"))
        << refused;
  }
  // A well-formed path to a missing bundle gets past the form check and fails at the lookup, so
  // the error carries ENOENT.
  EXPECT_EQ(UninstallEngine::captureRequest(machine.applications() + "/Gone.app").error(),
            Failure::posix("helper_stat_failed", ENOENT));
}

}  // namespace
}  // namespace corvane
