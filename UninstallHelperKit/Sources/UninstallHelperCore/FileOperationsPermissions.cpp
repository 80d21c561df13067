// The owner, mode and access-list test of folders the helper relies on.
#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <UninstallHelperCore/Detail/PosixAccessList.hpp>
#include <UninstallHelperCore/FileOperations.hpp>

namespace corvane::FileOperations {
namespace {

constexpr const char* accessListAttribute = "system.posix_acl_access";

UninstallCoreFailure aclUnavailable(std::optional<int> errorNumber = std::nullopt) {
  return UninstallCoreFailure{std::string(UninstallCoreFailure::stagingAclUnavailable),
                              errorNumber};
}

// Either the folder has no list or its file system does not support them; in both cases the mode
// bits alone decide, so the callers treat it as a pass.
bool isWithoutList(int errorNumber) {
  return errorNumber == ENODATA || errorNumber == ENOTSUP;
}

// The access list grants nobody beyond what the mode bits say.
CoreStatus requireMinimalAccessList(int descriptor) {
  // A size of 0 asks only for the length of the list.
  const ssize_t size = ::fgetxattr(descriptor, accessListAttribute, nullptr, 0);
  if (size < 0) {
    return isWithoutList(errno) ? CoreStatus{} : CoreStatus(Unexpected(aclUnavailable(errno)));
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // The list may change between the two calls: if it grew, the call fails and the folder is
  // refused; if it shrank, the resize below drops the unused tail; if it is gone, the folder
  // passes.
  const ssize_t read = ::fgetxattr(descriptor, accessListAttribute, bytes.data(), bytes.size());
  if (read < 0) {
    return isWithoutList(errno) ? CoreStatus{} : CoreStatus(Unexpected(aclUnavailable(errno)));
  }
  bytes.resize(static_cast<std::size_t>(read));
  switch (Detail::PosixAccessList::classify(bytes)) {
    case Detail::PosixAccessList::Verdict::minimal:
      return {};
    case Detail::PosixAccessList::Verdict::extended:
      return Unexpected(UninstallCoreFailure::plain(UninstallCoreFailure::stagingAclUnsafe));
    case Detail::PosixAccessList::Verdict::malformed:
      // Leaves the switch for the failure below, which carries no errno because no call failed.
      break;
  }
  return Unexpected(aclUnavailable());
}

}  // namespace

CoreStatus requireOwnerAndPermissions(int descriptor, std::uint32_t owner, PermissionRule rule) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    return Unexpected(UninstallCoreFailure::posix(UninstallCoreFailure::statFailed, errno));
  }
  const bool othersMayWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  // The mask leaves out the write bits of group and others, which `othersMayWrite` covers. With
  // `exactPrivate`, 0700 passes and 0750 is refused; without it, 0750 passes too.
  const bool notPrivate = rule.exactPrivate && (status.st_mode & 0755) != 0700;
  if (status.st_uid != owner || othersMayWrite || notPrivate) {
    return Unexpected(UninstallCoreFailure::plain(UninstallCoreFailure::directoryUnsafe));
  }
  if (!rule.rejectAllowACL) {
    return {};
  }
  return requireMinimalAccessList(descriptor);
}

}  // namespace corvane::FileOperations
