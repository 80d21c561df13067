/*
 * Covers the part of a move that lives in the staging area: preparing its folders, making a
 * transaction folder for a request and replacing that folder's journal. prepareStaging gives the
 * handle that Transaction::create works in, and record then rewrites the journal as the state
 * advances. The transaction folder is named after the request, which is what makes a second run of
 * the same request fail. Fixtures are real folders with real owners, so the tests need root
 * rights.
 */
#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/UnprivilegedChild.hpp>
#include <UninstallHelperCore/FileOperations.hpp>
#include <UninstallHelperCore/Transaction.hpp>

#include "HelperFixtures.hpp"

namespace corvane {
namespace {

using testing::MoveFixture;
using testing::UnprivilegedChild;
using Failure = UninstallCoreFailure;

// Reads the mode without following a link and keeps only the permission, sticky and set-id bits.
// If lstat fails, the test is marked failed and the zeroed status gives 0.
mode_t modeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The identities are made up and nothing at this path has to exist: making a transaction only
// writes the request down and does not look at the bundle.
UninstallRequest viewerRequest() {
  return UninstallRequest{UUID(), "/Applications/Viewer.app",
                          UninstallFileIdentity{3, 40, S_IFDIR, 0},
                          UninstallFileIdentity{3, 2, S_IFDIR, 0}};
}

TEST(TransactionTests, StagingFoldersAreMadePrivateOnceAndThenReused) {
  const MoveFixture machine;
  const std::string service = machine.anchor() + "/zir.oruziru.rod.uninstall-helper";
  const CoreExpected<DirectoryHandle> first = FileOperations::prepareStaging(machine.context());
  ASSERT_TRUE(first.hasValue()) << first.error().code;
  EXPECT_EQ(modeOf(service), 0700u);
  EXPECT_EQ(modeOf(machine.staging()), 0700u);
  // The handle must belong to the inner staging folder, not to the service folder above it.
  EXPECT_EQ(first->identity().value(),
            FileOperations::openDirectory(machine.staging(), FileOperations::Ancestors::unchecked)
                ->identity()
                .value());

  // The file shows that the second call takes the existing folder as it is. Had the folder been
  // made anew, the file would be gone.
  machine.root().writeFile("anchor/zir.oruziru.rod.uninstall-helper/staging/kept", "x");
  const CoreExpected<DirectoryHandle> again = FileOperations::prepareStaging(machine.context());
  ASSERT_TRUE(again.hasValue()) << again.error().code;
  EXPECT_EQ(testing::entries(machine.staging()), std::vector<std::string>{"kept"});
}

TEST(TransactionTests, StagingFoldersWithOtherRightsAreRefusedAndLeftAsTheyAre) {
  struct Case {
    std::string folder;  // under the anchor
    uid_t owner;
    mode_t mode;
    std::string expected;
  };
  // An empty folder name stands for the anchor itself. The two folders below it must be exactly
  // private: 0755 and 0750 are refused although neither lets others write.
  for (const auto& [folder, owner, mode, expected] : std::vector<Case>{
           {"", 0, 0770, "helper_directory_unsafe"},
           {"", 65534, 0700, "helper_directory_unsafe"},
           {"zir.oruziru.rod.uninstall-helper", 0, 0755, "helper_directory_unsafe"},
           {"zir.oruziru.rod.uninstall-helper", 65534, 0700, "helper_directory_unsafe"},
           {"zir.oruziru.rod.uninstall-helper/staging", 0, 0755, "helper_directory_unsafe"},
           {"zir.oruziru.rod.uninstall-helper/staging", 0, 0750, "helper_directory_unsafe"},
       }) {
    // A refused folder keeps its wrong rights, so every case needs a machine of its own.
    const MoveFixture machine;
    const std::string path = folder.empty() ? machine.anchor() : machine.anchor() + "/" + folder;
    ASSERT_TRUE(FileSystem::createDirectories(path, 0700).hasValue());
    ASSERT_EQ(::chown(path.c_str(), owner, 0), 0);
    // Set by chmod after creation, because the umask could otherwise remove bits such as the
    // group's write bit in 0770.
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const CoreExpected<DirectoryHandle> staging = FileOperations::prepareStaging(machine.context());
    ASSERT_FALSE(staging.hasValue()) << path;
    EXPECT_EQ(staging.error(), Failure::plain(expected)) << path;
    // The refusal must not repair the folder by quietly tightening its mode.
    EXPECT_EQ(modeOf(path), mode) << path;
  }
}

TEST(TransactionTests, ATransactionWritesItsJournalAndRunsOncePerRequest) {
  const MoveFixture machine;
  const DirectoryHandle staging = FileOperations::prepareStaging(machine.context()).value();
  const UninstallRequest request = viewerRequest();
  // S_IFDIR is octal 040000, which is the 16384 that the expected journal shows as "kind".
  const UninstallFileIdentity trash{3, 77, S_IFDIR, 65534};
  const CoreExpected<Transaction> transaction =
      Transaction::create(staging, machine.context(), request, trash);
  ASSERT_TRUE(transaction.hasValue()) << transaction.error().code;
  const std::string id = request.requestID.uuidString();
  EXPECT_EQ(transaction->id(), id);
  EXPECT_EQ(transaction->path(), machine.staging() + "/" + id);
  EXPECT_EQ(transaction->journalPath(), machine.staging() + "/" + id + "/journal.json");
  EXPECT_EQ(modeOf(transaction->path()), 0700u);
  EXPECT_EQ(modeOf(transaction->journalPath()), 0600u);

  // Both sides are compared as parsed JSON, so key order does not matter but an extra key does. A
  // prepared journal therefore has neither a destination name nor a reason.
  const nlohmann::json prepared = testing::readJournal(transaction->journalPath());
  EXPECT_EQ(prepared,
            nlohmann::json::parse(R"({"version":1,"transactionID":")" + id + R"(","request":)" +
                                  request.encodeJson().value() +
                                  R"(,"userUID":65534,"homeDirectory":")" + machine.home() +
                                  R"(","originalTrashIdentity":{"device":3,"inode":77,)"
                                  R"("kind":16384,"owner":65534},"state":"prepared"})"));

  ASSERT_TRUE(transaction->record(Transaction::State::committing, "Viewer.app").hasValue());
  const nlohmann::json committing = testing::readJournal(transaction->journalPath());
  EXPECT_EQ(committing["state"], "committing");
  EXPECT_EQ(committing["destinationName"], "Viewer.app");
  EXPECT_FALSE(committing.contains("reason"));
  // The new journal is written to a temporary file and renamed over the old one, so after a
  // success no other file is left in the folder.
  EXPECT_EQ(testing::entries(transaction->path()), std::vector<std::string>{"journal.json"});

  // The folder named after this request still exists, so making it again fails with EEXIST. The
  // absent Trash identity plays no part in that.
  const CoreExpected<Transaction> replayed =
      Transaction::create(staging, machine.context(), request, std::nullopt);
  ASSERT_FALSE(replayed.hasValue());
  EXPECT_EQ(replayed.error(), Failure::posix(Failure::stagingCreateFailed, EEXIST));
}

// A journal write that fails at its rename leaves the previous journal whole and the temporary
// file beside it. The rename is made to fail for real: the unprivileged user writes into a sticky
// transaction folder where the journal belongs to root.
TEST(TransactionTests, AJournalWriteFailingAtTheRenameKeepsTheOldJournal) {
  const MoveFixture machine;
  const DirectoryHandle staging = FileOperations::prepareStaging(machine.context()).value();
  const CoreExpected<Transaction> transaction =
      Transaction::create(staging, machine.context(), viewerRequest(), std::nullopt);
  ASSERT_TRUE(transaction.hasValue());
  // The open mode lets the other user create the temporary file, and the sticky bit then forbids
  // replacing a file of root's. With 0777 the rename would succeed, as write access to the folder
  // would be enough.
  ASSERT_EQ(::chmod(transaction->path().c_str(), 01777), 0);
  const std::string before = FileSystem::readFile(transaction->journalPath()).value();

  EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
    const CoreStatus recorded = transaction->record(Transaction::State::captured);
    if (recorded) {
      return "the journal was replaced";
    }
    // EPERM is what the sticky bit gives. EACCES would mean that the write was stopped earlier,
    // for example at the 0700 folders above.
    return recorded.error() == Failure::posix(Failure::journalWriteFailed, EPERM)
               ? ""
               : "unexpected " + recorded.error().code;
  }));
  EXPECT_EQ(FileSystem::readFile(transaction->journalPath()).value(), before);
  const std::vector<std::string> names = testing::entries(transaction->path());
  ASSERT_EQ(names.size(), 2u);
  // The names come sorted, and "-" sorts before ".", so the temporary file is first and the
  // journal second.
  EXPECT_EQ(names[1], "journal.json");
  EXPECT_TRUE(names[0].starts_with("journal-") && names[0].ends_with(".tmp")) << names[0];
  // "journal-" and ".tmp" make 12 characters, so with the 36 between them the whole name has 48.
  EXPECT_EQ(names[0].size(), std::string("journal-.tmp").size() + 36);
}

}  // namespace
}  // namespace corvane
