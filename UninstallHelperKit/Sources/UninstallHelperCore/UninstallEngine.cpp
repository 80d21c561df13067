// The move's checks, staging and capture, and the request the application captures.
#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include <sys/stat.h>

#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>
#include <UninstallHelperCore/Detail/MoveRun.hpp>
#include <UninstallHelperCore/FileOperations.hpp>
#include <UninstallHelperCore/PackageOwnership.hpp>

namespace corvane {
namespace {

using Failure = UninstallCoreFailure;
using Detail::MoveRun;

constexpr std::string_view bundleExtension = ".app";
// The extension alone has four characters, so five demand at least one before it: "a.app" passes
// and ".app" does not.
constexpr std::size_t minimumBundleCharacters = 5;
// Compared as a prefix of the lowercased name, so "Corvane.app" and "corvane-tools" are both
// refused.
constexpr std::string_view productName = "corvane";

// What can be checked on the request alone: a bundle NAME.app directly in the applications
// folder, or a folder directly in the unpackaged applications folder, never a hidden one (the
// helper stages in one there) and never the product's own.
CoreExpected<MoveRun::Scope> validateScope(const UninstallRequest& request,
                                           const TrustedUninstallContext& context) {
  // Only the direct parent is compared, so "/Applications/Sub/X.app" yields "/Applications/Sub"
  // and matches neither folder.
  std::string folder = Path::deletingLastComponent(request.sourcePath);
  const bool isBundle = folder == context.applicationsDirectory;
  const bool isUnpackaged = !context.unpackagedApplicationsDirectory.empty() &&
                            folder == context.unpackagedApplicationsDirectory;
  // A wrong place or kind is a rejected path; a name that may not be moved from a right place is
  // reported below as a protected application.
  if (!FileOperations::isAbsoluteNormalized(request.sourcePath) || request.sourcePath == "/" ||
      (!isBundle && !isUnpackaged) || request.expectedItem.kind != S_IFDIR ||
      request.expectedParent.kind != S_IFDIR) {
    return Unexpected(Failure::plain(Failure::sourcePathRejected));
  }
  std::string name = Path::lastComponent(request.sourcePath);
  const bool isProduct = Text::lowercased(name).starts_with(productName);
  const bool refused = isBundle
                           ? !name.ends_with(bundleExtension) ||
                                 Text::characterCount(name) < minimumBundleCharacters || isProduct
                           : name.starts_with('.') || isProduct;
  if (refused) {
    return Unexpected(Failure::plain(Failure::protectedApplication));
  }
  return MoveRun::Scope{std::move(name), std::move(folder), isBundle};
}

// A mount that cannot be determined is a failure of its own, not a "false", so callers must check
// the result before its value.
CoreExpected<bool> isOnSameMount(int first, int second) {
  const CoreExpected<FileOperations::MountPlace> one = FileOperations::mountPlace(first);
  if (!one) {
    return Unexpected(one.error());
  }
  const CoreExpected<FileOperations::MountPlace> other = FileOperations::mountPlace(second);
  if (!other) {
    return Unexpected(other.error());
  }
  return one->isSameAs(*other);
}

CoreStatus requireEqual(const UninstallFileIdentity& actual, const UninstallFileIdentity& expected,
                        std::string_view code) {
  return actual == expected ? CoreStatus{} : CoreStatus(Unexpected(Failure::plain(code)));
}

}  // namespace

namespace UninstallEngine {

// Records what the item and its parent are now, so that a later move can tell whether either was
// replaced. The item is looked up through the parent's descriptor, which ties both identities to
// the same opened folder even if the path changes in between.
CoreExpected<UninstallRequest> captureRequest(std::string_view sourcePath) {
  if (!FileOperations::isAbsoluteNormalized(sourcePath) || sourcePath == "/") {
    return Unexpected(Failure::plain(Failure::sourcePathRejected));
  }
  const CoreExpected<DirectoryHandle> parent = FileOperations::openDirectory(
      Path::deletingLastComponent(sourcePath), FileOperations::Ancestors::unchecked);
  if (!parent) {
    return Unexpected(parent.error());
  }
  const CoreExpected<UninstallFileIdentity> item =
      FileOperations::identity(parent->fd(), Path::lastComponent(sourcePath));
  if (!item) {
    return Unexpected(item.error());
  }
  const CoreExpected<UninstallFileIdentity> folder = parent->identity();
  if (!folder) {
    return Unexpected(folder.error());
  }
  return UninstallRequest{UUID(), std::string(sourcePath), *item, *folder};
}

UninstallResult moveToTrash(const UninstallRequest& request, const TrustedUninstallContext& context,
                            const Hooks& hooks) {
  return Detail::MoveRun(request, context, hooks).perform();
}

}  // namespace UninstallEngine

namespace Detail {

// Runs the move in order: check, create the transaction, stage, capture, commit, verify. What a
// failure leads to depends on whether the item has left its place: before the staging rename the
// request is simply rejected, after it the run goes to rollback. checked_ and transaction_ are
// filled on the way, and the later steps read them without testing, so the order must stay.
UninstallResult MoveRun::perform() {
  CoreExpected<Checked> checked = check();
  if (!checked) {
    return rejected(checked.error());
  }
  checked_.emplace(std::move(checked).value());

  CoreExpected<Transaction> transaction = Transaction::create(
      checked_->staging, checked_->stagingContext, request_, checked_->trash.filesIdentity);
  if (!transaction) {
    return rejected(transaction.error());
  }
  transaction_.emplace(std::move(transaction).value());
  // The rename is the last thing stage does, so a failure means the item was not moved and there
  // is nothing to roll back. The journal's own result is dropped, as the staging failure is what
  // gets reported.
  if (CoreStatus staged = stage(); !staged) {
    (void)transaction_->record(Transaction::State::rejected, std::nullopt, staged.error().code);
    return rejected(staged.error());
  }

  // From here on the item lies in the transaction folder, so a failure has to go through rollback.
  if (CoreStatus captured = capture(); !captured) {
    return rollback(captured.error());
  }
  const CoreExpected<std::string> committed = commit();
  if (!committed) {
    return rollback(committed.error());
  }
  return verify(*committed);
}

// Gathers everything the move relies on and keeps the folders open in the result, so later steps
// act on the very folders examined here. The request's identities are compared first, then the
// item, the home, the Trash and the staging folder are examined; the first failure ends the check.
CoreExpected<MoveRun::Checked> MoveRun::check() const {
  // In the production context the staging owner is 0, so the process must run as root.
  if (::geteuid() != context_.stagingOwner) {
    return Unexpected(Failure::plain(Failure::invalidContext));
  }
  CoreExpected<Scope> scope = validateScope(request_, context_);
  if (!scope) {
    return Unexpected(scope.error());
  }
  CoreExpected<DirectoryHandle> parent =
      FileOperations::openDirectory(scope->folder, FileOperations::Ancestors::unchecked);
  if (!parent) {
    return Unexpected(parent.error());
  }
  const CoreExpected<UninstallFileIdentity> parentIdentity = parent->identity();
  if (!parentIdentity) {
    return Unexpected(parentIdentity.error());
  }
  // The path may lead to another folder than when the request was captured; only the identity
  // shows that.
  if (CoreStatus same =
          requireEqual(*parentIdentity, request_.expectedParent, Failure::sourceParentChanged);
      !same) {
    return Unexpected(same.error());
  }
  const CoreExpected<UninstallFileIdentity> item =
      FileOperations::identity(parent->fd(), scope->name);
  if (!item) {
    return Unexpected(item.error());
  }
  if (CoreStatus same = requireEqual(*item, request_.expectedItem, Failure::sourceIdentityChanged);
      !same) {
    return Unexpected(same.error());
  }
  // The packages are asked here, while the item still has the path that dpkg's lists would name.
  if (CoreStatus valid = validateItem(*scope, parent->fd(), scope->name, true); !valid) {
    return Unexpected(valid.error());
  }

  CoreExpected<DirectoryHandle> home =
      FileOperations::openDirectory(context_.homeDirectory, FileOperations::Ancestors::unchecked);
  if (!home) {
    return Unexpected(home.error());
  }
  const CoreExpected<UninstallFileIdentity> homeIdentity = home->identity();
  if (!homeIdentity) {
    return Unexpected(homeIdentity.error());
  }
  if (CoreStatus safe =
          FileOperations::requireOwnerAndPermissions(home->fd(), context_.userUID, {});
      !safe) {
    return Unexpected(safe.error());
  }
  struct stat homeStatus {};
  if (::fstat(home->fd(), &homeStatus) != 0) {
    return Unexpected(Failure::posix(Failure::statFailed, errno));
  }
  // The user comes from the context, the group from the home folder itself.
  const FileOwner owner{context_.userUID, homeStatus.st_gid};
  CoreExpected<DestinationTrash> trash = openTrash(*scope, *home, *item, owner);
  if (!trash) {
    return Unexpected(trash.error());
  }

  CoreExpected<TrustedUninstallContext> stagingContext = stagingContextFor(*scope, *parent);
  if (!stagingContext) {
    return Unexpected(stagingContext.error());
  }
  // This comes after the checks of the source, the home and the Trash, so a request that those
  // refuse never gets to the staging folder.
  CoreExpected<DirectoryHandle> staging = FileOperations::prepareStaging(*stagingContext);
  if (!staging) {
    return Unexpected(staging.error());
  }
  const CoreExpected<UninstallFileIdentity> stagingIdentity = staging->identity();
  if (!stagingIdentity) {
    return Unexpected(stagingIdentity.error());
  }
  // The item, the staging folder and the Trash must share one device. With the item and staging on
  // device 5 and the Trash on 7, the move ends here as a cross-volume failure, before anything is
  // renamed.
  if (trash->filesIdentity.device != item->device || stagingIdentity->device != item->device) {
    return Unexpected(Failure::plain(Failure::crossVolume));
  }
  // One device is not enough: a rename never crosses mounts either.
  for (const DirectoryHandle* folder : {&trash->files, &staging.value()}) {
    const CoreExpected<bool> same = isOnSameMount(folder->fd(), parent->fd());
    if (!same) {
      return Unexpected(same.error());
    }
    if (!*same) {
      return Unexpected(Failure::plain(Failure::crossVolume));
    }
  }
  return Checked{std::move(scope).value(),
                 std::move(stagingContext).value(),
                 std::move(parent).value(),
                 *parentIdentity,
                 *item,
                 std::move(home).value(),
                 *homeIdentity,
                 owner,
                 std::move(trash).value(),
                 std::move(staging).value()};
}

// Checks an item under the name it has at the moment: its own in the source folder, "item" in the
// transaction folder. A bundle goes to the application check; an unpackaged folder must open as a
// child of `folder`, and with `askPackages` no package may own it. That question uses the
// request's path, not `name`, because dpkg knows only the original place.
CoreStatus MoveRun::validateItem(const Scope& scope, int folder, std::string_view name,
                                 bool askPackages) const {
  if (scope.isBundle) {
    return FileOperations::validateApplication(folder, name);
  }
  if (CoreExpected<DirectoryHandle> opened = FileOperations::openChild(folder, name); !opened) {
    return Unexpected(opened.error());
  }
  if (!askPackages) {
    return {};
  }
  return PackageOwnership::requireUnowned(context_.packageDatabaseDirectory, request_.sourcePath,
                                          context_.requireRootAncestors
                                              ? FileOperations::Ancestors::rootOwned
                                              : FileOperations::Ancestors::unchecked);
}

// Chooses where to stage so that the rename stays within one mount. With "/opt" on another mount
// than the helper's folder in "/var/lib", an item from "/opt" stages in a hidden folder of "/opt"
// itself; otherwise the context is returned as it is.
CoreExpected<TrustedUninstallContext> MoveRun::stagingContextFor(
    const Scope& scope, const DirectoryHandle& parent) const {
  const CoreExpected<DirectoryHandle> anchor =
      FileOperations::openDirectory(context_.stagingAnchor, FileOperations::Ancestors::unchecked);
  if (!anchor) {
    return Unexpected(anchor.error());
  }
  // The helper's folder under the anchor, once made, may be a mount of its own (a service's
  // state folder, which systemd binds): its mount counts then, not the anchor's.
  const CoreExpected<DirectoryHandle> own =
      FileOperations::openChild(anchor->fd(), context_.stagingFolderName());
  // A helper folder that does not open is no failure here: the anchor's mount then stands in for
  // it.
  const CoreExpected<bool> same = isOnSameMount(own ? own->fd() : anchor->fd(), parent.fd());
  if (!same) {
    return Unexpected(same.error());
  }
  // A separate /var must not refuse every move: the item's own folder holds the staging then.
  return *same ? context_ : context_.stagingIn(scope.folder);
}

CoreExpected<DestinationTrash> MoveRun::openTrash(const Scope& scope, const DirectoryHandle& home,
                                                  const UninstallFileIdentity& item,
                                                  FileOwner owner) const {
  CoreExpected<DestinationTrash> homeTrash =
      openHomeTrash(home, context_.homeDirectory, context_.userUID);
  // A home Trash that fails to open ends the search with its failure; the volume's Trash is tried
  // only when the home Trash opened but lies on another device, say 3 against the item's 8.
  if (!homeTrash || homeTrash->filesIdentity.device == item.device) {
    return homeTrash;
  }
  // A bundle on another volume than the home Trash goes to the user's Trash on its own volume.
  return openVolumeTrash(scope.folder, item.device, owner);
}

// Moves the item into the transaction folder in one rename. Nothing may follow the rename here,
// because perform takes a failure of this method to mean that the item is still in its place.
CoreStatus MoveRun::stage() const {
  if (CoreStatus hook = runHook(hooks_.afterPrepare); !hook) {
    return hook;
  }
  // Time has passed since check, and the hook has run, so the source folder's path is compared
  // again with the identity found then.
  if (CoreStatus bound =
          FileOperations::requireBinding(checked_->scope.folder, checked_->parentIdentity);
      !bound) {
    return bound;
  }
  // Both names are resolved from open descriptors. RENAME_NOREPLACE makes an existing "item" an
  // EEXIST failure instead of overwriting it.
  if (::renameat2(checked_->parent.fd(), checked_->scope.name.c_str(),
                  transaction_->directory().fd(), std::string(Transaction::itemName).c_str(),
                  RENAME_NOREPLACE) != 0) {
    return Unexpected(Failure::posix(Failure::renameFailed, errno));
  }
  return {};
}

// Makes the staging rename durable, proves that the right item was staged, records that, and then
// repeats the checks that commit depends on. The order counts: "captured" is written only after
// identity and contents have passed, and the second round comes after the last hook.
CoreStatus MoveRun::capture() const {
  // The rename changed two folders, so both are flushed: the one that lost the name and the one
  // that gained it.
  if (CoreStatus synced =
          FileOperations::syncDirectory(checked_->parent.fd(), Failure::directorySyncFailed);
      !synced) {
    return synced;
  }
  if (CoreStatus synced = FileOperations::syncDirectory(transaction_->directory().fd(),
                                                        Failure::directorySyncFailed);
      !synced) {
    return synced;
  }
  if (CoreStatus hook = runHook(hooks_.afterStage); !hook) {
    return hook;
  }
  // A rename takes whatever bears the name at that moment. Had the item been swapped after check,
  // the wrong one would be staged now, and its identity shows it.
  if (CoreStatus same = requireStagedItem(Failure::sourceIdentityChanged); !same) {
    return same;
  }
  // The packages are not asked again; that was settled in check.
  if (CoreStatus valid = validateItem(checked_->scope, transaction_->directory().fd(),
                                      Transaction::itemName, false);
      !valid) {
    return valid;
  }
  if (CoreStatus recorded = transaction_->record(Transaction::State::captured); !recorded) {
    return recorded;
  }
  if (CoreStatus hook = runHook(hooks_.afterCapture); !hook) {
    return hook;
  }
  if (CoreStatus bound = requireBindings(); !bound) {
    return bound;
  }
  if (CoreStatus safe = checked_->trash.requirePrivateTo(context_.userUID); !safe) {
    return safe;
  }
  // The same comparison as above with another code, which tells a change inside staging from one
  // that happened before it.
  if (CoreStatus same = requireStagedItem(Failure::stagedIdentityChanged); !same) {
    return same;
  }
  return requireSourceAbsent();
}

// An unset hook counts as success. A failure of the engine's own type is passed on unchanged, and
// any other kind becomes "helper_operation_failed", so callers have one failure type to handle.
CoreStatus MoveRun::runHook(const UninstallEngine::Hooks::Hook& hook) const {
  if (!hook) {
    return {};
  }
  const Expected<void, UninstallEngine::Hooks::Failure> outcome = hook();
  if (outcome) {
    return {};
  }
  if (const auto* failure = std::get_if<UninstallCoreFailure>(&outcome.error())) {
    return Unexpected(*failure);
  }
  return Unexpected(Failure::plain(Failure::operationFailed));
}

// Compares the source folder, the home and the Trash, in this order, with what check found; the
// first mismatch is returned.
CoreStatus MoveRun::requireBindings() const {
  if (CoreStatus bound =
          FileOperations::requireBinding(checked_->scope.folder, checked_->parentIdentity);
      !bound) {
    return bound;
  }
  if (CoreStatus bound =
          FileOperations::requireBinding(context_.homeDirectory, checked_->homeIdentity);
      !bound) {
    return bound;
  }
  return checked_->trash.requireBound();
}

// Only ENOENT proves that the old name is free. An error such as EACCES leaves that open and
// counts as reappeared, and as links are not followed, a dangling link counts as an item too.
CoreStatus MoveRun::requireSourceAbsent() const {
  struct stat status {};
  if (::fstatat(checked_->parent.fd(), checked_->scope.name.c_str(), &status,
                AT_SYMLINK_NOFOLLOW) != 0 &&
      errno == ENOENT) {
    return {};
  }
  return Unexpected(Failure::plain(Failure::sourceReappeared));
}

// `code` is used only for an item that is there but differs; a missing or unreadable one keeps the
// failure of the lookup.
CoreStatus MoveRun::requireStagedItem(std::string_view code) const {
  const CoreExpected<UninstallFileIdentity> staged =
      FileOperations::identity(transaction_->directory().fd(), Transaction::itemName);
  if (!staged) {
    return Unexpected(staged.error());
  }
  return requireEqual(*staged, checked_->item, code);
}

}  // namespace Detail
}  // namespace corvane
