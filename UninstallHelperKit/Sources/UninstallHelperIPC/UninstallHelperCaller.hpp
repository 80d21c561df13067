// The user behind a connection the helper accepted: a real user other than root, whose home
// folder is a plain, local folder of its own that nobody else can write to. The move runs for
// this user and puts the bundle into this home's Trash.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include <PlatformKit/Expected.hpp>
#include <UninstallHelperIPC/UninstallHelperFailure.hpp>

namespace corvane {

struct UninstallHelperCaller {
  // A user database entry as far as the helper reads it.
  struct UserRecord {
    std::uint32_t uid = 0;
    std::optional<std::string> homeDirectory;  // nothing when the entry has none
  };
  // Looks a user id up; nothing when there is no entry or the lookup failed.
  using UserLookup = std::function<std::optional<UserRecord>(std::uint32_t uid)>;

  std::uint32_t userUID = 0;
  std::string homeDirectory;

  // The caller `uid` with its home folder from `lookup`, validated. Every refusal is
  // "uninstall_helper_caller_invalid": root, the no-user id 4294967295, no entry or an entry of
  // another id, a home that is missing, not UTF-8 or fails `validateHome`.
  [[nodiscard]] static Expected<UninstallHelperCaller, UninstallHelperFailure> from(
      std::uint32_t uid, const UserLookup& lookup);

  // The system's user database (getpwuid_r), with a buffer that grows from 16 KiB up to 1 MiB
  // while the entry does not fit.
  [[nodiscard]] static std::optional<UserRecord> lookUpSystemUser(std::uint32_t uid);

  // Checks `home` for the user `uid`: an absolute path in normal form (not "/", no empty, "." or
  // ".." piece, no trailing "/"), without control or format characters, its own real path, a
  // folder that opens without following links, owned by `uid`, not writable by others, on a local
  // file system.
  [[nodiscard]] static Expected<void, UninstallHelperFailure> validateHome(std::string_view home,
                                                                           std::uint32_t uid);

  // A file system type of fstatfs that is local: neither a network nor a FUSE file system.
  [[nodiscard]] static bool isLocalFileSystemType(std::int64_t type);

  friend bool operator==(const UninstallHelperCaller&, const UninstallHelperCaller&) = default;
};

}  // namespace corvane
