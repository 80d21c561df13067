// The one thing the privileged helper exists for: moving one application from the applications
// folder (or an unpackaged one from /opt) into the Trash of the user who asked, with root rights,
// without ever acting on something other than what the user previewed. Every fact is re-established
// from open folder descriptors; the bundle goes first into a private transaction folder under a
// journal and only then into the Trash (with its info file), and when anything fails after it left
// its folder it is put back. Stateless and synchronous; the daemon runs one move at a time.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include <PlatformKit/Expected.hpp>
#include <UninstallHelperCore/TrustedUninstallContext.hpp>
#include <UninstallHelperCore/UninstallCoreFailure.hpp>
#include <UninstallHelperCore/UninstallRequest.hpp>
#include <UninstallHelperCore/UninstallResult.hpp>

namespace corvane::UninstallEngine {

// Points where tests break into a move. A hook's failure is handled like any other failure at
// that point; one that is not an `UninstallCoreFailure` becomes "helper_operation_failed".
struct Hooks {
  // What a hook fails with: a failure of the file engine, or any other error described by text.
  using Failure = std::variant<UninstallCoreFailure, std::string>;
  using Hook = std::function<Expected<void, Failure>()>;

  Hook afterPrepare;  // the transaction folder and its "prepared" journal exist
  Hook afterStage;    // the bundle has just been renamed into the transaction folder
  Hook afterCapture;  // the staged bundle is checked and the journal says "captured"
  Hook beforeCommit;  // before each rename into the Trash
};

// A request for the bundle at `sourcePath` as it is now: a fresh request identifier and the
// present identities of the bundle and its folder, the folder opened without links. A path not
// in normal form, or "/", is "helper_source_path_rejected"; the file engine's failures pass.
[[nodiscard]] CoreExpected<UninstallRequest> captureRequest(std::string_view sourcePath);

// Carries out `request` for the caller of `context` and answers what happened; never fails.
// Only a bundle (NAME.app, not the product's own) directly in the applications folder, or a
// folder directly in the unpackaged applications folder that no Debian package owns (not hidden,
// not the product's own), whose identities and those of its folder still match the request
// moves. It stages on its own mount (beside itself when the anchor lies elsewhere), lands in the
// caller's home Trash, or in that user's Trash of its own volume when the home Trash lies on
// another, with an info file for Trash clients, under NAME or NAME.UUID when the name is taken,
// and is handed to the caller there so that emptying the Trash removes it.
[[nodiscard]] UninstallResult moveToTrash(const UninstallRequest& request,
                                          const TrustedUninstallContext& context,
                                          const Hooks& hooks = {});

}  // namespace corvane::UninstallEngine
