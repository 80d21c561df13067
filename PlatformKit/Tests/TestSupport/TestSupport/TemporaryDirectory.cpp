/*
 * Creates uniquely named folders for tests, fills them with fixtures and deletes them on
 * destruction. Each way of making one picks a base folder, lets mkdtemp create a unique child
 * there and stores the resolved path, which the fixture helpers then build on. Failures are
 * recorded as gtest failures rather than thrown, so a test carries on after a failed helper.
 * Before deletion, folder permissions are opened up again, since tests may have taken them away.
 */
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane::testing {
namespace {

std::string temporaryBase() {
  const char* configured = std::getenv("TMPDIR");
  // A relative, missing or non-folder TMPDIR is ignored in favour of /tmp.
  if (configured != nullptr && configured[0] == '/' && FileSystem::isDirectory(configured)) {
    return FileSystem::resolvingSymlinks(configured);
  }
  return "/tmp";
}

// Checks the folder and those above it, because reaching a path needs search permission on each
// one: a single 0700 parent makes the answer false, as does a failing stat.
bool searchableByOthers(const std::string& folder) {
  std::string current;
  for (const std::string& component : Path::components(folder)) {
    current = Path::appendingComponent(current, component);
    struct stat info {};
    if (::stat(current.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) {
      return false;
    }
  }
  return true;
}

std::string makeUniqueFolder(const std::string& base, std::string_view prefix = "corvane-test-") {
  std::string pattern = base + "/" + std::string(prefix) + "XXXXXX";
  // mkdtemp replaces the six X characters in place, so the pattern holds the real name afterwards;
  // the new folder has mode 0700.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp under " << base << " failed";
    return base;
  }
  return FileSystem::resolvingSymlinks(pattern);
}

void makeRemovable(const std::filesystem::path& root) {
  std::error_code ignored;
  // The root must be opened before the iterator below is constructed, or its entries could not be
  // listed.
  std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  for (auto entry = std::filesystem::recursive_directory_iterator(
           root, std::filesystem::directory_options::skip_permission_denied, ignored);
       entry != std::filesystem::recursive_directory_iterator(); entry.increment(ignored)) {
    // An entry is opened up before increment descends into it, so even a 0000 folder gets walked.
    // Links are left out because permissions follows them and would change a folder outside the
    // tree.
    if (entry->is_directory(ignored) && !entry->is_symlink(ignored)) {
      std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
}

}  // namespace

TemporaryDirectory::TemporaryDirectory() : path_(makeUniqueFolder(temporaryBase())) {}

TemporaryDirectory TemporaryDirectory::forUnprivilegedUser() {
  const std::string base = temporaryBase();
  TemporaryDirectory folder(makeUniqueFolder(searchableByOthers(base) ? base : "/tmp"));
  ::chmod(folder.path().c_str(), 0755);
  // Only root can give a folder away. Without root the child keeps the current user, who already
  // owns the folder.
  if (::geteuid() == 0 &&
      ::chown(folder.path().c_str(), UnprivilegedChild::uid, UnprivilegedChild::gid) != 0) {
    ADD_FAILURE() << "cannot hand " << folder.path() << " to the unprivileged user";
  }
  return folder;
}

TemporaryDirectory TemporaryDirectory::withoutProductName(std::string_view prefix) {
  return TemporaryDirectory(makeUniqueFolder("/tmp", prefix));
}

TemporaryDirectory::~TemporaryDirectory() {
  // A moved-from object has an empty path and no longer owns a folder, so it must delete nothing.
  if (path_.empty()) {
    return;
  }
  makeRemovable(path_);
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryDirectory::operator/(std::string_view relative) const {
  return Path::appendingComponent(path_, relative);
}

std::string TemporaryDirectory::makeFolder(std::string_view relative, mode_t mode) const {
  const std::string folder = *this / relative;
  // The requested mode is applied separately afterwards, to the last folder only; unlike a mode
  // given at creation, chmod is not reduced by the umask.
  EXPECT_TRUE(FileSystem::createDirectories(folder, 0755).hasValue()) << folder;
  ::chmod(folder.c_str(), mode);
  return folder;
}

std::string TemporaryDirectory::writeFile(std::string_view relative, std::string_view content,
                                          mode_t mode) const {
  const std::string file = *this / relative;
  EXPECT_TRUE(FileSystem::createDirectories(Path::deletingLastComponent(file)).hasValue());
  EXPECT_TRUE(FileSystem::writeAtomically(file, content, mode).hasValue()) << file;
  return file;
}

std::string TemporaryDirectory::makeLink(std::string_view relative,
                                         std::string_view destination) const {
  const std::string link = *this / relative;
  EXPECT_TRUE(FileSystem::createDirectories(Path::deletingLastComponent(link)).hasValue());
  // The destination is stored as given, so it may be relative or not exist, which allows dangling
  // links.
  EXPECT_EQ(::symlink(std::string(destination).c_str(), link.c_str()), 0) << link;
  return link;
}

}  // namespace corvane::testing
