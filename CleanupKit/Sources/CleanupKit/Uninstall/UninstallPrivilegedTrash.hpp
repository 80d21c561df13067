// Moves a protected application bundle that lies directly in the system's applications folder,
// or an application folder directly in /opt that no package owns, into the user's Trash through
// the privileged helper, after the user's own rename was refused.
// The bundle's place is checked again before anything is sent; every answer of the helper
// becomes success or one failure record. Stateless besides the installed client.
#pragma once

#include <memory>
#include <stop_token>
#include <string_view>
#include <variant>

#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <CleanupKit/Uninstall/UninstallSystemTrash.hpp>
#include <PlatformKit/Expected.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/PlatformError.hpp>
#include <UninstallHelperCore/UninstallCoreFailure.hpp>
#include <UninstallHelperCore/UninstallRequest.hpp>
#include <UninstallHelperCore/UninstallResult.hpp>
#include <UninstallHelperIPC/UninstallHelperFailure.hpp>

namespace corvane::UninstallPrivilegedTrash {

// Codes of this route.
inline constexpr std::string_view scopeRejectedCode = "uninstall_helper_scope_rejected";
inline constexpr std::string_view restoredCode = "uninstall_helper_restored";
inline constexpr std::string_view recoveryRequiredCode = "uninstall_helper_recovery_required";
inline constexpr std::string_view safetyRefusedCode = "uninstall_helper_safety_refused";
// The helper found the folder in /opt owned by a package, or could not read dpkg's database.
inline constexpr std::string_view packageOwnedCode = "uninstall_package_owned";
inline constexpr std::string_view packageDatabaseUnavailableCode =
    "uninstall_package_database_unavailable";
inline constexpr std::string_view operation = "privileged_trash";

// The privileged helper's side of one move.
class Client {
 public:
  using Error = std::variant<UninstallHelperFailure, UninstallCoreFailure,
                             UninstallSystemTrash::Cancellation, PlatformError>;
  virtual ~Client() = default;
  // The helper's answer to `request` after the whole privileged exchange, or why there is none.
  [[nodiscard]] virtual Expected<UninstallResult, Error> move(const UninstallRequest& request,
                                                              const std::stop_token& stop) = 0;
};

// The client that the application installs at start; from then on `installedClient` answers it.
void installClient(std::shared_ptr<Client> client);
// The installed client, else a stand-in failing every move with "uninstall_helper_unavailable".
[[nodiscard]] std::shared_ptr<Client> installedClient();

// The request for the snapshotted item: a new request id, the item's and its folder's identities.
[[nodiscard]] UninstallRequest request(const UninstallFileBoundary::Snapshot& snapshot);

// The snapshot is a folder directly in the system's /opt that is not hidden: what the helper
// moves besides bundles (it asks dpkg itself whether a package owns it).
[[nodiscard]] bool isUnpackagedFolder(const UninstallFileBoundary::Snapshot& snapshot,
                                      const PlatformContext& context);

// Checks that the snapshot is a folder "NAME.app" directly in the context's applications folder,
// or an unpackaged folder ("uninstall_helper_scope_rejected" without asking the client), sends the
// request and maps the answer. An error of the client that no rule maps comes back unchanged.
[[nodiscard]] Expected<void, UninstallSystemTrash::Error> move(
    const UninstallFileBoundary::Snapshot& snapshot, const std::stop_token& stop, Client& client,
    const PlatformContext& context);

// The failure for a rejected helper result about `source`: by its reason, else by its errno.
[[nodiscard]] UninstallFileBoundary::Failure rejected(const UninstallResult& result,
                                                      std::string_view source);

}  // namespace corvane::UninstallPrivilegedTrash
