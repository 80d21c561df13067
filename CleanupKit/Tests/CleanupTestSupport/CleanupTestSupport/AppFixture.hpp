// A fixture machine for the inventory and ownership tests: a home folder and a system root in a
// temporary folder, with helpers that build application bundles, container folders and files
// with really allocated blocks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <PlatformKit/PropertyValue.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

class AppFixture {
 public:
  // `root` must outlive the fixture; for permission tests pass a folder the unprivileged user
  // can reach.
  explicit AppFixture(const TemporaryDirectory& root);

  const TemporaryDirectory& root;
  // Home root/home, system root root/system, its own monotonic clock.
  PlatformContext context;

  [[nodiscard]] const std::string& home() const { return context.homeDirectory; }
  // The four application roots: system "/Applications", the home's, the shared folder, the
  // system's own.
  [[nodiscard]] const std::string& applications() const { return context.applicationRoots[0]; }
  [[nodiscard]] const std::string& homeApplications() const { return context.applicationRoots[1]; }
  [[nodiscard]] const std::string& shared() const { return context.applicationRoots[2]; }
  [[nodiscard]] const std::string& systemApplications() const {
    return context.applicationRoots[3];
  }
  [[nodiscard]] std::string homePath(std::string_view relative) const;

  // folder/relative with Contents/Info.plist holding `info`; answers the bundle's path.
  std::string makeBundle(std::string_view folder, std::string_view relative,
                         const PropertyValue::Dictionary& info,
                         PropertyList::Format format = PropertyList::Format::xml) const;
  // A bundle declaring only an identifier, a name and a version.
  std::string makeApp(std::string_view folder, std::string_view relative,
                      std::string_view identifier) const;

  // Container metadata shaped like the container manager's: `owner` at the top and as the signing
  // identifier, `recordedExecutable` as the application's recorded location.
  static PropertyValue::Dictionary containerMetadata(const std::string& owner,
                                                     const std::string& recordedExecutable);
  // Writes the container metadata list into `container` (created when missing).
  void writeContainerMetadata(const std::string& container, const PropertyValue::Dictionary& values,
                              PropertyList::Format format = PropertyList::Format::xml) const;

  // A file of `bytes` with every block allocated; answers its allocated size.
  static std::uint64_t allocatedFile(const std::string& path, off_t bytes);
  // The allocated size of `path` as the size walks count it.
  static std::uint64_t allocatedSize(const std::string& path);
  // Whether the file system under `folder` keeps attributes in the "user." namespace.
  static bool supportsUserAttributes(const std::string& folder);
};

// The `path` of every record, in order.
template <typename Record>
[[nodiscard]] std::vector<std::string> pathsOf(const std::vector<Record>& records) {
  std::vector<std::string> paths;
  paths.reserve(records.size());
  for (const Record& record : records) {
    paths.push_back(record.path);
  }
  return paths;
}

}  // namespace corvane::testing
