// One staged move: its folder under the helper's staging folder (named by the request's UUID),
// the folder's descriptor and its journal, "journal.json", which every step replaces atomically
// so a reader always finds one complete version. The helper never removes a transaction folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <UninstallHelperCore/DirectoryHandle.hpp>
#include <UninstallHelperCore/TrustedUninstallContext.hpp>
#include <UninstallHelperCore/UninstallCoreFailure.hpp>
#include <UninstallHelperCore/UninstallFileIdentity.hpp>
#include <UninstallHelperCore/UninstallRequest.hpp>

namespace corvane {

class Transaction {
 public:
  // The journal's states, in the order a move can pass them.
  struct State {
    static constexpr std::string_view prepared = "prepared";
    static constexpr std::string_view rejected = "rejected";
    static constexpr std::string_view captured = "captured";
    static constexpr std::string_view committing = "committing";
    static constexpr std::string_view moved = "moved";
    static constexpr std::string_view committedUnknown = "committed_unknown";
    static constexpr std::string_view recoveredOriginal = "recovered_original";
    static constexpr std::string_view retainedStaging = "retained_staging";
  };
  static constexpr std::string_view journalName = "journal.json";
  static constexpr std::string_view itemName = "item";

  // Creates the transaction folder (0700) for `request` in `staging` and writes the "prepared"
  // journal. The folder name is the request's UUID, so one request is carried out once: an
  // existing folder is "helper_staging_create_failed" with EEXIST. A folder made before a later
  // step failed stays.
  [[nodiscard]] static CoreExpected<Transaction> create(
      const DirectoryHandle& staging, const TrustedUninstallContext& context,
      const UninstallRequest& request, std::optional<UninstallFileIdentity> trashIdentity);

  // Replaces the journal with a new version in `state`: a temporary "journal-UUID.tmp" is
  // written, flushed and renamed over "journal.json", and the folder flushed. A failed write
  // leaves the previous journal and any temporary file as they are.
  [[nodiscard]] CoreStatus record(std::string_view state,
                                  const std::optional<std::string>& destinationName = std::nullopt,
                                  const std::optional<std::string>& reason = std::nullopt) const;

  [[nodiscard]] const std::string& id() const { return id_; }
  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string journalPath() const;
  [[nodiscard]] const DirectoryHandle& directory() const { return directory_; }
  [[nodiscard]] const UninstallRequest& request() const { return request_; }
  [[nodiscard]] const TrustedUninstallContext& context() const { return context_; }
  [[nodiscard]] const std::optional<UninstallFileIdentity>& trashIdentity() const {
    return trashIdentity_;
  }

 private:
  Transaction(std::string id, std::string path, DirectoryHandle directory, UninstallRequest request,
              TrustedUninstallContext context, std::optional<UninstallFileIdentity> trashIdentity);

  std::string id_;
  std::string path_;
  DirectoryHandle directory_;
  UninstallRequest request_;
  TrustedUninstallContext context_;
  std::optional<UninstallFileIdentity> trashIdentity_;
};

}  // namespace corvane
