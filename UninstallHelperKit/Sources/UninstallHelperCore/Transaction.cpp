/*
 * Keeps the on-disk record of one staged move. create makes the transaction folder, checks it
 * through its descriptor and writes the first journal; later calls of record write a full new
 * journal beside the old one and rename it into place. File work goes through the folder's
 * descriptor, while the path is kept as text. The order of flushes matters: file contents first,
 * then the rename, then the folder that holds the name.
 */
#include <cerrno>
#include <unistd.h>

#include <sys/stat.h>

#include <PlatformKit/Path.hpp>
#include <UninstallHelperCore/Detail/RecordJson.hpp>
#include <UninstallHelperCore/FileOperations.hpp>
#include <UninstallHelperCore/Transaction.hpp>

namespace corvane {
namespace {

using Detail::Json;

constexpr int journalVersion = 1;
constexpr std::string_view stagingFolderName = "staging";

UninstallCoreFailure writeFailed(std::optional<int> errorNumber) {
  return UninstallCoreFailure{std::string(UninstallCoreFailure::journalWriteFailed), errorNumber};
}

// A write may take only part of the bytes, so the loop drops what was written and goes on. A write
// of zero bytes counts as a failure, since repeating it might never end.
CoreStatus writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0) {
      return Unexpected(writeFailed(errno));
    }
    if (written == 0) {
      return Unexpected(writeFailed(std::nullopt));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

Transaction::Transaction(std::string id, std::string path, DirectoryHandle directory,
                         UninstallRequest request, TrustedUninstallContext context,
                         std::optional<UninstallFileIdentity> trashIdentity)
    : id_(std::move(id)),
      path_(std::move(path)),
      directory_(std::move(directory)),
      request_(std::move(request)),
      context_(std::move(context)),
      trashIdentity_(trashIdentity) {}

CoreExpected<Transaction> Transaction::create(const DirectoryHandle& staging,
                                              const TrustedUninstallContext& context,
                                              const UninstallRequest& request,
                                              std::optional<UninstallFileIdentity> trashIdentity) {
  std::string id = request.requestID.uuidString();
  if (::mkdirat(staging.fd(), id.c_str(), 0700) != 0) {
    return Unexpected(
        UninstallCoreFailure::posix(UninstallCoreFailure::stagingCreateFailed, errno));
  }
  CoreExpected<DirectoryHandle> folder = FileOperations::openChild(staging.fd(), id);
  if (!folder) {
    return Unexpected(folder.error());
  }
  // The mode given to mkdirat is only a request: the umask or an ACL inherited from the parent can
  // change the outcome, so the opened folder itself is checked.
  if (CoreStatus safe = FileOperations::requireOwnerAndPermissions(
          folder->fd(), context.stagingOwner, {.exactPrivate = true, .rejectAllowACL = true});
      !safe) {
    return Unexpected(safe.error());
  }
  // With the anchor "/var/lib", a folder name S and an id U this gives "/var/lib/S/staging/U". It
  // must be built before the id is moved into the transaction below.
  std::string path = Path::appendingComponent(
      Path::appendingComponent(
          Path::appendingComponent(context.stagingAnchor, context.stagingFolderName()),
          stagingFolderName),
      id);
  Transaction transaction(std::move(id), std::move(path), std::move(folder).value(), request,
                          context, trashIdentity);
  if (CoreStatus recorded = transaction.record(State::prepared); !recorded) {
    return Unexpected(recorded.error());
  }
  // record flushes the transaction folder, but that folder's own name is an entry of the staging
  // folder, which needs its own flush to survive a crash.
  if (CoreStatus synced =
          FileOperations::syncDirectory(staging.fd(), UninstallCoreFailure::journalSyncFailed);
      !synced) {
    return Unexpected(synced.error());
  }
  return transaction;
}

std::string Transaction::journalPath() const {
  return Path::appendingComponent(path_, journalName);
}

CoreStatus Transaction::record(std::string_view state,
                               const std::optional<std::string>& destinationName,
                               const std::optional<std::string>& reason) const {
  // Each version is built from scratch: a destination name or reason given to an earlier call is
  // gone unless it is passed again.
  Json journal{{"version", journalVersion},
               {"transactionID", id_},
               {"request", Detail::requestJson(request_)},
               {"userUID", context_.userUID},
               {"homeDirectory", context_.homeDirectory}};
  if (trashIdentity_) {
    journal["originalTrashIdentity"] = Detail::identityJson(*trashIdentity_);
  }
  journal["state"] = std::string(state);
  if (destinationName) {
    journal["destinationName"] = *destinationName;
  }
  if (reason) {
    journal["reason"] = *reason;
  }
  // The text is made before any file is created, so a record that cannot be written as JSON leaves
  // nothing behind.
  const std::optional<std::string> text = Detail::compactText(journal);
  if (!text) {
    return Unexpected(UninstallCoreFailure::plain(UninstallCoreFailure::operationFailed));
  }

  const std::string temporaryName = "journal-" + UUID().uuidString() + ".tmp";
  const UniqueFd temporary(::openat(directory_.fd(), temporaryName.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!temporary) {
    return Unexpected(writeFailed(errno));
  }
  if (CoreStatus written = writeAll(temporary.get(), *text); !written) {
    return written;
  }
  // Flushing before the rename keeps a crash from leaving "journal.json" pointing at contents that
  // never reached the disk.
  if (::fsync(temporary.get()) != 0) {
    return Unexpected(UninstallCoreFailure::posix(UninstallCoreFailure::journalSyncFailed, errno));
  }
  if (::renameat(directory_.fd(), temporaryName.c_str(), directory_.fd(),
                 std::string(journalName).c_str()) != 0) {
    return Unexpected(writeFailed(errno));
  }
  // The new journal is already in place here; a failure means only that the rename may not survive
  // a crash.
  return FileOperations::syncDirectory(directory_.fd(), UninstallCoreFailure::journalSyncFailed);
}

}  // namespace corvane
