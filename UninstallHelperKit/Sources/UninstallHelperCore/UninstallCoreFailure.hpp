// The failure of the helper's file engine: one "helper_" code and, where a system call failed,
// its error number. Move results carry both as their reason and errno.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/Expected.hpp>

namespace corvane {

struct UninstallCoreFailure {
  static constexpr std::string_view pathRejected = "helper_path_rejected";
  static constexpr std::string_view openFailed = "helper_open_failed";
  static constexpr std::string_view statFailed = "helper_stat_failed";
  static constexpr std::string_view directoryUnsafe = "helper_directory_unsafe";
  static constexpr std::string_view stagingAclUnavailable = "helper_staging_acl_unavailable";
  static constexpr std::string_view stagingAclUnsafe = "helper_staging_acl_unsafe";
  static constexpr std::string_view stagingCreateFailed = "helper_staging_create_failed";
  static constexpr std::string_view directorySyncFailed = "helper_directory_sync_failed";
  static constexpr std::string_view directoryBindingChanged = "helper_directory_binding_changed";
  static constexpr std::string_view journalWriteFailed = "helper_journal_write_failed";
  static constexpr std::string_view journalSyncFailed = "helper_journal_sync_failed";
  static constexpr std::string_view invalidContext = "helper_invalid_context";
  static constexpr std::string_view applicationMetadataUnavailable =
      "helper_application_metadata_unavailable";
  static constexpr std::string_view applicationMetadataInvalid =
      "helper_application_metadata_invalid";
  static constexpr std::string_view protectedApplication = "helper_protected_application";
  static constexpr std::string_view sourcePathRejected = "helper_source_path_rejected";
  static constexpr std::string_view sourceParentChanged = "helper_source_parent_changed";
  static constexpr std::string_view sourceIdentityChanged = "helper_source_identity_changed";
  static constexpr std::string_view crossVolume = "helper_cross_volume";
  static constexpr std::string_view renameFailed = "helper_rename_failed";
  static constexpr std::string_view stagedIdentityChanged = "helper_staged_identity_changed";
  static constexpr std::string_view sourceReappeared = "helper_source_reappeared";
  static constexpr std::string_view trashCollisionLimit = "helper_trash_collision_limit";
  static constexpr std::string_view commitDestinationChanged = "helper_commit_destination_changed";
  // A Trash folder of another volume or an item's info file could not be made for the user.
  static constexpr std::string_view trashCreateFailed = "helper_trash_create_failed";
  // A Debian package owns the folder asked for, or dpkg's database could not be read to tell.
  static constexpr std::string_view packageOwned = "helper_package_owned";
  static constexpr std::string_view packageDatabaseUnavailable =
      "helper_package_database_unavailable";
  // The moved folder could not be handed to the user, who could not empty it from the Trash.
  static constexpr std::string_view handOverFailed = "helper_handover_failed";
  // Given to any failure that is not one of the engine's own (a failing hook, a record that
  // cannot be written as JSON).
  static constexpr std::string_view operationFailed = "helper_operation_failed";

  std::string code;
  std::optional<int> errorNumber;  // compare with the symbolic names (ENOENT)

  // The failure `code` with the error number of the call that failed.
  [[nodiscard]] static UninstallCoreFailure posix(std::string_view code, int errorNumber) {
    return UninstallCoreFailure{std::string(code), errorNumber};
  }
  // The failure `code` without an error number.
  [[nodiscard]] static UninstallCoreFailure plain(std::string_view code) {
    return UninstallCoreFailure{std::string(code), std::nullopt};
  }

  [[nodiscard]] const std::string& description() const { return code; }
  friend bool operator==(const UninstallCoreFailure&, const UninstallCoreFailure&) = default;
};

template <typename T>
using CoreExpected = Expected<T, UninstallCoreFailure>;
using CoreStatus = Expected<void, UninstallCoreFailure>;

}  // namespace corvane
