// The move's commit into the Trash, its verification, the put-back and the result of each
// outcome.
#include <cerrno>
#include <cstdio>

#include <PlatformKit/Path.hpp>
#include <PlatformKit/TrashInfoFile.hpp>
#include <PlatformKit/UUID.hpp>
#include <UninstallHelperCore/Detail/MoveRun.hpp>
#include <UninstallHelperCore/Detail/TrashHandOver.hpp>
#include <UninstallHelperCore/FileOperations.hpp>

namespace corvane::Detail {
namespace {

using Failure = UninstallCoreFailure;
using Disposition = UninstallResult::Disposition;
using State = Transaction::State;

// Counts the attempts, not the extra names: the first uses the plain name, so at most 31 suffixed
// names follow before the move gives up.
constexpr int maximumCommitAttempts = 32;

}  // namespace

// Tries names until one is free both as an info file and in the Trash's files folder, and returns
// the name taken. The rename is the last step that can fail, so with any error the bundle has not
// reached the Trash and can still be put back.
CoreExpected<std::string> MoveRun::commit() const {
  const std::string& name = checked_->scope.name;
  const DestinationTrash& trash = checked_->trash;
  const std::string record = TrashInfoFile::contents(
      request_.sourcePath, std::chrono::system_clock::now(), trash.directory);
  for (int attempt = 0; attempt < maximumCommitAttempts; ++attempt) {
    // For "Foo.app" the first target is "Foo.app"; later ones look like "Foo.app." followed by a
    // UUID. The suffix is passed to the fitting step as well, because name and suffix together
    // form one file name.
    const std::string suffix = attempt == 0 ? std::string() : "." + UUID().uuidString();
    const std::string target = TrashInfoFile::fittingName(name, suffix) + suffix;
    // The journal names the target before anything appears under it, so an interruption around the
    // rename leaves a record of where the bundle may be. Each attempt records its own target.
    if (CoreStatus recorded = transaction_->record(State::committing, target); !recorded) {
      return Unexpected(recorded.error());
    }
    // Repeated in every attempt, since folders and the old path can change while earlier names are
    // being tried.
    if (CoreStatus bound = requireBindings(); !bound) {
      return Unexpected(bound.error());
    }
    if (CoreStatus absent = requireSourceAbsent(); !absent) {
      return Unexpected(absent.error());
    }
    if (CoreStatus hook = runHook(hooks_.beforeCommit); !hook) {
      return Unexpected(hook.error());
    }
    // The info file goes first, under the name the bundle is about to take; it goes away again
    // with the reservation unless the rename succeeds.
    Result<TrashInfoFile::Reservation> reservation =
        TrashInfoFile::reserve(trash.info.fd(), target, record, checked_->owner);
    // An info file already holds this name, so the bundle's rename is not even tried and the next
    // attempt takes another name.
    if (!reservation && reservation.error().code == EEXIST) {
      continue;
    }
    if (!reservation) {
      return Unexpected(Failure::posix(Failure::trashCreateFailed, reservation.error().code));
    }
    // Works on open folder descriptors, so a path swapped meanwhile cannot redirect it.
    // RENAME_NOREPLACE makes the kernel answer EEXIST instead of replacing an entry that took the
    // name after the reservation.
    if (::renameat2(transaction_->directory().fd(), std::string(Transaction::itemName).c_str(),
                    trash.files.fd(), target.c_str(), RENAME_NOREPLACE) == 0) {
      reservation->keep();
      return target;
    }
    // Only a taken name is worth another attempt; any other error would meet the next name too.
    if (errno != EEXIST) {
      return Unexpected(Failure::posix(Failure::renameFailed, errno));
    }
  }
  return Unexpected(Failure::plain(Failure::trashCollisionLimit));
}

// Runs once the bundle is in the Trash, so a failure here is answered with committedUnknown rather
// than a put-back. The checks come first, then the change of owner, the syncs and last the
// journal's "moved".
UninstallResult MoveRun::verify(const std::string& destinationName) const {
  const DestinationTrash& trash = checked_->trash;
  // The journal write may fail as well; that is ignored, because the caller must get the first
  // failure in either case.
  const auto committedUnknown = [&](const UninstallCoreFailure& failure) {
    (void)transaction_->record(State::committedUnknown, destinationName, failure.code);
    return result(Disposition::committedUnknown, failure);
  };
  if (CoreStatus bound = requireBindings(); !bound) {
    return committedUnknown(bound.error());
  }
  const CoreExpected<UninstallFileIdentity> landed =
      FileOperations::identity(trash.files.fd(), destinationName);
  if (!landed) {
    return committedUnknown(landed.error());
  }
  // Must come before the hand-over: the identity includes the owner, which the hand-over changes,
  // so a later comparison with the identity taken earlier would no longer match.
  if (*landed != checked_->item) {
    return committedUnknown(Failure::plain(Failure::commitDestinationChanged));
  }
  if (CoreStatus absent = requireSourceAbsent(); !absent) {
    return committedUnknown(absent.error());
  }
  // Root's folders in the Trash would be the user's to see but never to empty.
  if (CoreStatus handed =
          handOverTree(trash.files, destinationName, checked_->item, checked_->owner);
      !handed) {
    return committedUnknown(handed.error());
  }
  // The rename changed the files and transaction folders, and the info folder gained an entry. All
  // three are synced before "moved" is recorded, so the journal does not claim a move that a crash
  // could still undo.
  for (const int folder : {trash.files.fd(), trash.info.fd(), transaction_->directory().fd()}) {
    if (CoreStatus synced = FileOperations::syncDirectory(folder, Failure::directorySyncFailed);
        !synced) {
      return committedUnknown(synced.error());
    }
  }
  if (CoreStatus recorded = transaction_->record(State::moved, destinationName); !recorded) {
    return committedUnknown(recorded.error());
  }
  // Only this outcome carries a destination path; committedUnknown leaves it out of the result,
  // though the journal gets the name.
  UninstallResult moved = result(Disposition::moved, std::nullopt);
  moved.destinationPath = Path::appendingComponent(trash.filesPath(), destinationName);
  return moved;
}

// Puts the staged bundle back under its old name, or leaves it in the transaction folder when that
// fails. The reason stays the original cause; a failed put-back contributes only its error number.
// If the old name is taken, for example, the result has the cause's code with errno 17 (EEXIST).
UninstallResult MoveRun::rollback(const UninstallCoreFailure& cause) const {
  const auto retained = [&](const UninstallCoreFailure& failure) {
    (void)transaction_->record(State::retainedStaging, std::nullopt, cause.code);
    UninstallResult kept = result(Disposition::retainedStaging, cause);
    kept.errorNumber = failure.errorNumber;
    kept.recoveryPath = Path::appendingComponent(transaction_->path(), Transaction::itemName);
    return kept;
  };
  // The folder must still be the one named in the request, or the bundle would be put back
  // somewhere else.
  if (CoreStatus bound =
          FileOperations::requireBinding(checked_->scope.folder, request_.expectedParent);
      !bound) {
    return retained(bound.error());
  }
  // Never over anything that has taken the old name since.
  if (::renameat2(transaction_->directory().fd(), std::string(Transaction::itemName).c_str(),
                  checked_->parent.fd(), checked_->scope.name.c_str(), RENAME_NOREPLACE) != 0) {
    return retained(Failure::posix(Failure::renameFailed, errno));
  }
  (void)FileOperations::syncDirectory(checked_->parent.fd(), Failure::directorySyncFailed);
  (void)FileOperations::syncDirectory(transaction_->directory().fd(), Failure::directorySyncFailed);
  (void)transaction_->record(State::recoveredOriginal, std::nullopt, cause.code);
  // The bundle is back once the rename succeeded, so failed syncs or a failed journal write do not
  // change the outcome.
  return result(Disposition::recoveredOriginal, cause);
}

UninstallResult MoveRun::result(Disposition disposition,
                                const std::optional<UninstallCoreFailure>& failure) const {
  UninstallResult outcome;
  outcome.disposition = disposition;
  outcome.requestID = request_.requestID;
  outcome.sourcePath = request_.sourcePath;
  if (failure) {
    outcome.reason = failure->code;
    outcome.errorNumber = failure->errorNumber;
  }
  // A move can fail before its transaction exists; journal path and transaction identifier then
  // stay absent.
  if (transaction_) {
    outcome.journalPath = transaction_->journalPath();
    outcome.transactionID = transaction_->id();
  }
  return outcome;
}

UninstallResult MoveRun::rejected(const UninstallCoreFailure& failure) const {
  return result(Disposition::rejected, failure);
}

}  // namespace corvane::Detail
