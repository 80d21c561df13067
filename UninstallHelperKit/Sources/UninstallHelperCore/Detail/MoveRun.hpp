// One move of `UninstallEngine` from its checks to its result: the open folders and identities
// each step relies on, and the outcome of each phase.
#pragma once

#include <optional>
#include <string>

#include <UninstallHelperCore/Detail/DestinationTrash.hpp>
#include <UninstallHelperCore/DirectoryHandle.hpp>
#include <UninstallHelperCore/Transaction.hpp>
#include <UninstallHelperCore/UninstallEngine.hpp>

namespace corvane::Detail {

class MoveRun {
 public:
  // What the request names, as far as the request alone tells.
  struct Scope {
    std::string name;
    std::string folder;     // the applications folder or the unpackaged applications folder
    bool isBundle = false;  // a bundle of the applications folder
  };

  MoveRun(const UninstallRequest& request, const TrustedUninstallContext& context,
          const UninstallEngine::Hooks& hooks)
      : request_(request), context_(context), hooks_(hooks) {}

  [[nodiscard]] UninstallResult perform();

 private:
  // The facts phase 1 established, which every later step holds the move to.
  struct Checked {
    Scope scope;
    TrustedUninstallContext stagingContext;  // the context, staging where this item can
    DirectoryHandle parent;
    UninstallFileIdentity parentIdentity;
    UninstallFileIdentity item;
    DirectoryHandle home;
    UninstallFileIdentity homeIdentity;
    FileOwner owner;  // the caller, with the home folder's group: gets what is made for them
    DestinationTrash trash;
    DirectoryHandle staging;
  };

  // Phase 1: everything that can be refused before a transaction exists.
  [[nodiscard]] CoreExpected<Checked> check() const;
  // The entry `name` in `folder` is what the helper may move: a bundle that passes the
  // application checks, or a folder (never a link) that, with `askPackages`, no package owns.
  [[nodiscard]] CoreStatus validateItem(const Scope& scope, int folder, std::string_view name,
                                        bool askPackages) const;
  // The context whose staging lies on the mount of the item's folder `parent`.
  [[nodiscard]] CoreExpected<TrustedUninstallContext> stagingContextFor(
      const Scope& scope, const DirectoryHandle& parent) const;
  [[nodiscard]] CoreExpected<DestinationTrash> openTrash(const Scope& scope,
                                                         const DirectoryHandle& home,
                                                         const UninstallFileIdentity& item,
                                                         FileOwner owner) const;
  // Phase 2: the bundle renamed into the transaction folder.
  [[nodiscard]] CoreStatus stage() const;
  // Phase 3: the staged bundle checked again and the destination re-bound.
  [[nodiscard]] CoreStatus capture() const;
  // Phase 4: the rename into the Trash; answers the name the bundle was given.
  [[nodiscard]] CoreExpected<std::string> commit() const;
  // Phase 5: the committed bundle verified where it landed.
  [[nodiscard]] UninstallResult verify(const std::string& destinationName) const;
  // Puts a staged bundle back after `cause`.
  [[nodiscard]] UninstallResult rollback(const UninstallCoreFailure& cause) const;

  [[nodiscard]] CoreStatus runHook(const UninstallEngine::Hooks::Hook& hook) const;
  // The applications folder, the home and both Trash folders still lead where they did.
  [[nodiscard]] CoreStatus requireBindings() const;
  // Nothing has taken the bundle's old name in the applications folder.
  [[nodiscard]] CoreStatus requireSourceAbsent() const;
  [[nodiscard]] CoreStatus requireStagedItem(std::string_view code) const;

  [[nodiscard]] UninstallResult result(UninstallResult::Disposition disposition,
                                       const std::optional<UninstallCoreFailure>& failure) const;
  [[nodiscard]] UninstallResult rejected(const UninstallCoreFailure& failure) const;

  const UninstallRequest& request_;
  const TrustedUninstallContext& context_;
  const UninstallEngine::Hooks& hooks_;
  std::optional<Checked> checked_;
  std::optional<Transaction> transaction_;
};

}  // namespace corvane::Detail
