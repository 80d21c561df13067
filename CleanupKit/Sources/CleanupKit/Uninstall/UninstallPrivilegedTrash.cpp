#include <array>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <sys/stat.h>

#include <CleanupKit/Uninstall/UninstallPrivilegedTrash.hpp>

namespace corvane::UninstallPrivilegedTrash {
namespace {

namespace Boundary = UninstallFileBoundary;
using Boundary::Failure;

struct ReasonRow {
  std::string_view reason;
  std::string_view code;
};

// Several helper reasons share one code, because the run treats them alike. A reason without a row
// is not lost: `rejected` goes on to judge the result by its error number.
constexpr std::array<ReasonRow, 10> reasonRows = {{
    {UninstallCoreFailure::sourceIdentityChanged, Failure::identityChanged},
    {UninstallCoreFailure::sourceParentChanged, Failure::identityChanged},
    {UninstallCoreFailure::stagedIdentityChanged, Failure::identityChanged},
    {UninstallCoreFailure::crossVolume, Failure::crossVolume},
    {UninstallCoreFailure::protectedApplication, scopeRejectedCode},
    {UninstallCoreFailure::sourcePathRejected, scopeRejectedCode},
    {UninstallCoreFailure::applicationMetadataUnavailable,
     "uninstall_application_metadata_unavailable"},
    {UninstallCoreFailure::applicationMetadataInvalid, "uninstall_application_metadata_invalid"},
    {UninstallCoreFailure::packageOwned, packageOwnedCode},
    {UninstallCoreFailure::packageDatabaseUnavailable, packageDatabaseUnavailableCode},
}};

Failure plainFailure(std::string_view code, std::string_view path) {
  return Failure{std::string(code), std::string(path), std::nullopt, std::nullopt};
}

// No entry at `path` any more (ENOENT, links not followed).
bool isGone(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

UninstallFileIdentity wireIdentity(const Boundary::Identity& identity) {
  return UninstallFileIdentity{static_cast<std::int64_t>(identity.device), identity.inode,
                               static_cast<std::uint32_t>(identity.kind), identity.owner};
}

bool isInScope(const Boundary::Snapshot& snapshot, const PlatformContext& context) {
  // The path must be exactly the parent, a slash and the name; otherwise the scope test on the
  // parent would say nothing about the path that is sent.
  if (snapshot.item.kind != S_IFDIR || snapshot.path != snapshot.parentPath + "/" + snapshot.name) {
    return false;
  }
  if (snapshot.parentPath == context.systemPath("/Applications")) {
    // The length test refuses a folder named just ".app", which has 4 characters; "A.app" has 5
    // and passes.
    return snapshot.name.size() > 4 && snapshot.name.ends_with(".app");
  }
  return isUnpackagedFolder(snapshot, context);
}

Failure resultFailure(const UninstallResult& result, const Boundary::Snapshot& snapshot) {
  switch (result.disposition) {
    case UninstallResult::Disposition::moved:
      // `move` comes here with this disposition only when its proof of success failed, for example
      // because the source still exists. The outcome is then unknown, a code that halts the run.
      return plainFailure(UninstallSystemTrash::resultUnknownCode, snapshot.path);
    case UninstallResult::Disposition::rejected:
      return rejected(result, snapshot.path);
    case UninstallResult::Disposition::recoveredOriginal:
      return plainFailure(restoredCode, snapshot.path);
    case UninstallResult::Disposition::retainedStaging:
      // The failure names the place where the helper kept the bundle, if it gave one, so the error
      // leads there rather than to the old path.
      return plainFailure(recoveryRequiredCode, result.recoveryPath.value_or(snapshot.path));
    case UninstallResult::Disposition::committedUnknown:
      // Leaving the switch reaches the same unknown result, which also covers a value outside the
      // listed cases.
      break;
  }
  return plainFailure(UninstallSystemTrash::resultUnknownCode, snapshot.path);
}

// Fails every move: no helper client was installed.
class UnavailableClient final : public Client {
 public:
  Expected<UninstallResult, Error> move(const UninstallRequest&, const std::stop_token&) override {
    return Unexpected(
        Error(UninstallHelperFailure{std::string(UninstallHelperFailure::unavailable)}));
  }
};

struct InstalledClient {
  std::mutex lock;
  std::shared_ptr<Client> client;
};

InstalledClient& installed() {
  static InstalledClient instance;
  return instance;
}

}  // namespace

void installClient(std::shared_ptr<Client> client) {
  InstalledClient& slot = installed();
  const std::lock_guard guard(slot.lock);
  slot.client = std::move(client);
}

std::shared_ptr<Client> installedClient() {
  InstalledClient& slot = installed();
  const std::lock_guard guard(slot.lock);
  if (slot.client) {
    return slot.client;
  }
  return std::make_shared<UnavailableClient>();
}

UninstallRequest request(const Boundary::Snapshot& snapshot) {
  return UninstallRequest{UUID(), snapshot.path, wireIdentity(snapshot.item),
                          wireIdentity(snapshot.parent)};
}

Expected<void, UninstallSystemTrash::Error> move(const Boundary::Snapshot& snapshot,
                                                 const std::stop_token& stop, Client& client,
                                                 const PlatformContext& context) {
  using RouteError = UninstallSystemTrash::Error;
  // Scope is checked before the helper is contacted, so an item outside it causes no request.
  if (!isInScope(snapshot, context)) {
    return Unexpected(RouteError(plainFailure(scopeRejectedCode, snapshot.path)));
  }
  Expected<UninstallResult, Client::Error> answer = client.move(request(snapshot), stop);
  if (answer) {
    const UninstallResult& result = *answer;
    // A success needs all four signs: the moved disposition, no reason, a destination, and no
    // entry left at the source. If one is absent, resultFailure reports the outcome instead of
    // counting the item as moved.
    if (result.disposition == UninstallResult::Disposition::moved && !result.reason &&
        result.destinationPath && isGone(snapshot.path)) {
      return {};
    }
    return Unexpected(RouteError(resultFailure(result, snapshot)));
  }
  const Client::Error& error = answer.error();
  if (const auto* helper = std::get_if<UninstallHelperFailure>(&error)) {
    return Unexpected(RouteError(plainFailure(helper->code, snapshot.path)));
  }
  if (const auto* core = std::get_if<UninstallCoreFailure>(&error)) {
    // Only a changed source keeps its meaning here; the other core failures become a scope
    // rejection. This is coarser than the table used for rejected results.
    return Unexpected(RouteError(plainFailure(
        core->code == UninstallCoreFailure::sourceIdentityChanged ? Failure::identityChanged
                                                                  : scopeRejectedCode,
        snapshot.path)));
  }
  // Turning the cancellation into a coded failure is what stops the later items, since `halts`
  // looks only at failure codes.
  if (std::holds_alternative<UninstallSystemTrash::Cancellation>(error)) {
    return Unexpected(
        RouteError(plainFailure(UninstallSystemTrash::authorizationCancelledCode, snapshot.path)));
  }
  // The platform error is the alternative left over. std::get would throw if another one were
  // added to the variant without its own branch above.
  return Unexpected(RouteError(std::get<PlatformError>(error)));
}

// Judges by location and name alone: "/opt/foo" fits, "/opt/.foo" does not. The directory test is
// in isInScope, and package ownership is not examined here; a helper rejection can still report
// it.
bool isUnpackagedFolder(const Boundary::Snapshot& snapshot, const PlatformContext& context) {
  return snapshot.parentPath == context.systemPath("/opt") && !snapshot.name.empty() &&
         !snapshot.name.starts_with('.');
}

// A known reason wins and keeps the error number beside it. Without one the error number decides,
// and with neither the result is a general refusal.
Failure rejected(const UninstallResult& result, std::string_view source) {
  if (result.reason) {
    for (const ReasonRow& row : reasonRows) {
      if (row.reason == *result.reason) {
        return Failure{std::string(row.code), std::string(source), result.errorNumber,
                       std::string(operation)};
      }
    }
  }
  if (!result.errorNumber) {
    return Failure{std::string(safetyRefusedCode), std::string(source), std::nullopt,
                   std::string(operation)};
  }
  // ENOENT is passed on as a file error only if the source is really gone. If the source is still
  // there, something else was missing, and calling the application missing would mislead, so the
  // refusal code is used with ENOENT attached.
  if (*result.errorNumber != ENOENT || isGone(std::string(source))) {
    return Boundary::posixFailure(source, *result.errorNumber, operation);
  }
  return Failure{std::string(safetyRefusedCode), std::string(source), ENOENT,
                 std::string(operation)};
}

}  // namespace corvane::UninstallPrivilegedTrash
