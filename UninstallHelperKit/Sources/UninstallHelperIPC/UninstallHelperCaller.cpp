/*
 * Decides whether a user id may act as the helper's caller and which home folder belongs to it.
 * The checks run in stages: the id itself, the record the lookup returns, the home path as text,
 * and last the folder on disk. Every refusal carries the same code, so the code alone does not
 * tell which stage failed. Nothing is kept between calls.
 */
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <vector>

#include <sys/stat.h>
#include <sys/vfs.h>

#include <PlatformKit/Text.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <UninstallHelperIPC/UninstallHelperCaller.hpp>

namespace corvane {
namespace {

// The value of (uid_t)-1, which system calls such as chown read as "leave unchanged", so it cannot
// stand for an account.
constexpr std::uint32_t noUser = 0xFFFFFFFF;
constexpr std::size_t initialBufferBytes = 16384;
constexpr std::size_t largestBufferBytes = 1048576;

// Network and FUSE file systems (linux/magic.h and the kernel's own file systems): a home on one
// of them can change under the helper without the local kernel knowing.
constexpr std::array<std::int64_t, 14> remoteTypes = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x65735546,  // FUSE
    0x00C36400,  // Ceph
    0x5346414F,  // AFS
    0x6B414653,  // kAFS
    0x73757245,  // Coda
    0x01021997,  // 9P
    0x564C,      // NCP
    0x47504653,  // GPFS
    0x013111A8,  // IBRIX
    0x0BD00BD0,  // Lustre
};

Unexpected<UninstallHelperFailure> callerInvalid() {
  return Unexpected(UninstallHelperFailure{std::string(UninstallHelperFailure::callerInvalid)});
}

// Walks the pieces between slashes. In "/home/a/" the piece "a" ends at 7, so `start` becomes 8,
// the size; the `<=` allows one more round, which finds an empty piece and refuses the trailing
// slash.
bool isNormalForm(std::string_view home) {
  if (home.size() < 2 || home.front() != '/' || home[1] == '/') {
    return false;
  }
  std::size_t start = 1;
  while (start <= home.size()) {
    const std::size_t end = std::min(home.find('/', start), home.size());
    const std::string_view piece = home.substr(start, end - start);
    if (piece.empty() || piece == "." || piece == "..") {
      return false;
    }
    start = end + 1;
  }
  return true;
}

// Text that cannot be decoded counts as holding such a character, so it is refused too.
bool holdsControlOrFormat(std::string_view text) {
  const std::optional<std::u32string> scalars = Text::scalars(text);
  return !scalars ||
         std::any_of(scalars->begin(), scalars->end(), Text::isControlOrFormatCharacter);
}

}  // namespace

Expected<UninstallHelperCaller, UninstallHelperFailure> UninstallHelperCaller::from(
    std::uint32_t uid, const UserLookup& lookup) {
  if (uid == 0 || uid == noUser) {
    return callerInvalid();
  }
  const std::optional<UserRecord> record = lookup(uid);
  // The lookup is passed in, so its answer is compared with the id asked for; another user's
  // record would bring another user's home.
  if (!record || record->uid != uid || !record->homeDirectory ||
      !Text::isValidUTF8(*record->homeDirectory)) {
    return callerInvalid();
  }
  if (auto valid = validateHome(*record->homeDirectory, uid); !valid) {
    return Unexpected(valid.error());
  }
  return UninstallHelperCaller{uid, *record->homeDirectory};
}

std::optional<UninstallHelperCaller::UserRecord> UninstallHelperCaller::lookUpSystemUser(
    std::uint32_t uid) {
  // Tries seven sizes at most, doubling from 16384 to 1048576; only ERANGE leads to another round.
  for (std::size_t size = initialBufferBytes; size <= largestBufferBytes; size *= 2) {
    std::vector<char> buffer(size, '\0');
    passwd entry{};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE) {
      continue;
    }
    // getpwuid_r reports a missing entry as success with a null result, so both values need the
    // test.
    if (error != 0 || found == nullptr) {
      return std::nullopt;
    }
    UserRecord record{.uid = found->pw_uid};
    // `pw_dir` points into `buffer`, which ends with this round, so the text is copied into the
    // record.
    if (found->pw_dir != nullptr) {
      record.homeDirectory = found->pw_dir;
    }
    return record;
  }
  return std::nullopt;
}

Expected<void, UninstallHelperFailure> UninstallHelperCaller::validateHome(std::string_view home,
                                                                           std::uint32_t uid) {
  if (!isNormalForm(home) || holdsControlOrFormat(home)) {
    return callerInvalid();
  }
  const std::string path(home);
  char resolved[PATH_MAX];
  // O_NOFOLLOW below guards only the last component; comparing with the resolved path also catches
  // a link in a parent folder.
  if (::realpath(path.c_str(), resolved) == nullptr || path != resolved) {
    return callerInvalid();
  }
  // Owner, mode and file system are all read from this one descriptor, so they describe the same
  // folder even if the path is renamed meanwhile.
  const UniqueFd folder(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
  struct stat status {};
  struct statfs volume {};
  if (!folder || ::fstat(folder.get(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != uid || (status.st_mode & S_IWOTH) != 0 ||
      ::fstatfs(folder.get(), &volume) != 0 ||
      !isLocalFileSystemType(static_cast<std::int64_t>(volume.f_type))) {
    return callerInvalid();
  }
  return {};
}

// A CIFS type sign-extended to 0xFFFFFFFFFF534D42 is cut back to 0xFF534D42 and still matches. A
// type that is not in the table counts as local.
bool UninstallHelperCaller::isLocalFileSystemType(std::int64_t type) {
  // The kernel reports the type as a signed word on some architectures.
  const std::int64_t unsignedType = type & 0xFFFFFFFF;
  return std::find(remoteTypes.begin(), remoteTypes.end(), unsignedType) == remoteTypes.end();
}

}  // namespace corvane
