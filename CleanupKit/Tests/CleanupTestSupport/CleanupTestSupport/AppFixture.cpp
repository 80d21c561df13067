/*
 * Builds the fixture machine on disk: bundles and container metadata are serialized as property
 * lists and written under the folders that the context names. `makeApp` goes through `makeBundle`,
 * and `allocatedFile` reports its result through `allocatedSize`, so both sizes are counted alike.
 * Failures are reported with EXPECT, because gtest's ASSERT macros cannot be used in constructors
 * or in functions that return a value.
 */
#include "AppFixture.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::testing {

AppFixture::AppFixture(const TemporaryDirectory& root)
    : root(root), context(PlatformContext::forHome(root / "home", root / "system")) {
  // Each fixture gets a clock of its own, so moving the time in one does not affect another.
  context.clock = std::make_shared<ManualClock>();
  EXPECT_TRUE(FileSystem::createDirectories(context.homeDirectory, 0755).hasValue());
}

std::string AppFixture::homePath(std::string_view relative) const {
  return Path::appendingComponent(home(), relative);
}

std::string AppFixture::makeBundle(std::string_view folder, std::string_view relative,
                                   const PropertyValue::Dictionary& info,
                                   PropertyList::Format format) const {
  const std::string bundle = Path::appendingComponent(folder, relative);
  const std::string contents = Path::appendingComponent(bundle, "Contents");
  EXPECT_TRUE(FileSystem::createDirectories(contents, 0755).hasValue()) << contents;
  const Result<std::string> bytes = PropertyList::serialize(PropertyValue(info), format);
  EXPECT_TRUE(bytes.hasValue());
  EXPECT_TRUE(
      FileSystem::writeAtomically(Path::appendingComponent(contents, "Info.plist"), *bytes, 0644)
          .hasValue());
  return bundle;
}

std::string AppFixture::makeApp(std::string_view folder, std::string_view relative,
                                std::string_view identifier) const {
  // Dropping four characters assumes a name ending in ".app": "Tool.app" has eight, which leaves
  // "Tool". Folders in `relative` do not matter, as only the last component is used.
  const std::string stem = Path::lastComponent(relative);
  return makeBundle(folder, relative,
                    {{"CFBundleIdentifier", std::string(identifier)},
                     {"CFBundleName", stem.substr(0, stem.size() - 4)},
                     {"CFBundleShortVersionString", "1.0"}});
}

PropertyValue::Dictionary AppFixture::containerMetadata(const std::string& owner,
                                                        const std::string& recordedExecutable) {
  // The recorded location sits in a dictionary inside an array, so code that reads it has to go
  // through the elements.
  const PropertyValue::Array parameters{
      PropertyValue(PropertyValue::Dictionary{{"application_bundle", recordedExecutable}})};
  return {{"MCMMetadataIdentifier", owner},
          {"MCMMetadataInfo",
           PropertyValue::Dictionary{
               {"SandboxProfileDataValidationInfo",
                PropertyValue::Dictionary{{"SandboxProfileDataValidationParametersKey", parameters},
                                          {"signingIdentifier", owner}}}}}};
}

void AppFixture::writeContainerMetadata(const std::string& container,
                                        const PropertyValue::Dictionary& values,
                                        PropertyList::Format format) const {
  EXPECT_TRUE(FileSystem::createDirectories(container, 0755).hasValue()) << container;
  const Result<std::string> bytes = PropertyList::serialize(PropertyValue(values), format);
  EXPECT_TRUE(bytes.hasValue());
  EXPECT_TRUE(
      FileSystem::writeAtomically(
          Path::appendingComponent(container, ".com.apple.containermanagerd.metadata.plist"),
          *bytes, 0644)
          .hasValue());
}

std::uint64_t AppFixture::allocatedFile(const std::string& path, off_t bytes) {
  EXPECT_TRUE(FileSystem::createDirectories(Path::deletingLastComponent(path), 0755).hasValue());
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(descriptor, 0) << path;
  // fallocate rejects a length of zero, so an empty file is just created.
  if (bytes > 0) {
    // Reserves real blocks and sets the length. Merely extending the file would leave a hole that
    // occupies no space.
    EXPECT_EQ(::fallocate(descriptor, 0, 0, bytes), 0) << path;
  }
  ::close(descriptor);
  // Can exceed `bytes`, since space is handed out in whole blocks: with 4096-byte blocks, 5000
  // bytes occupy 8192.
  return allocatedSize(path);
}

std::uint64_t AppFixture::allocatedSize(const std::string& path) {
  // lstat measures a link itself and not what it points to.
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  // Linux counts st_blocks in units of 512 bytes whatever the file system's block size: 16 units
  // are 8192 bytes.
  return static_cast<std::uint64_t>(status.st_blocks) * 512;
}

bool AppFixture::supportsUserAttributes(const std::string& folder) {
  const std::string probe = Path::appendingComponent(folder, ".attribute-probe");
  const int descriptor = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  // A folder that cannot be written to counts as unsupported instead of failing the test.
  if (descriptor < 0) {
    return false;
  }
  // Tried on a real file, because support depends on the file system and its mount. Whatever the
  // error is, the answer is false.
  const bool supported = ::fsetxattr(descriptor, "user.corvane.probe", "1", 1, 0) == 0;
  ::close(descriptor);
  ::unlink(probe.c_str());
  return supported;
}

}  // namespace corvane::testing
