// What dpkg's own database says about the installed Debian packages, read without running a
// command: the package records of <admin>/status and, from the <admin>/info/<package>.list file
// lists, which package owns each desktop entry and each folder directly under /opt. Paths are the
// ones the packages install ("/usr/bin/vim"), without any system root.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/PlatformError.hpp>

namespace corvane {

struct DebianPackage {
  std::string name;
  std::string architecture;
  std::string version;
  // Installed-Size, in KiB as dpkg counts it.
  std::uint64_t installedSizeKiB = 0;
  // "required", "important", "standard", "optional", "extra"; empty when not given.
  std::string priority;
  bool essential = false;

  bool operator==(const DebianPackage&) const = default;

  // Removing it would break the system: Essential, or of priority required or important.
  [[nodiscard]] bool isProtected() const;
};

class DpkgDatabase {
 public:
  // The packages of `admin`/status whose files are on disk (installed, unpacked, half-configured
  // or awaiting triggers), with the owners of `admin`/info/*.list. Fails when the status file
  // cannot be read; a list file that cannot be read only owns nothing.
  [[nodiscard]] static Result<DpkgDatabase> read(const std::string& admin);

  // The database of `admin`, read again only when its status file or info folder changed since
  // the last call for that folder; nothing when it cannot be read (no dpkg). Any thread.
  [[nodiscard]] static std::shared_ptr<const DpkgDatabase> current(const std::string& admin);

  // The package records of a status file's text, in its order, for the states above.
  [[nodiscard]] static std::vector<DebianPackage> parseStatus(std::string_view text);

  [[nodiscard]] const DebianPackage* package(std::string_view name) const;
  // The package owning `path`, for the paths recorded (see the banner); nothing otherwise.
  [[nodiscard]] std::optional<std::string> ownerOf(std::string_view path) const;
  [[nodiscard]] std::size_t packageCount() const { return packages_.size(); }

  // The packages of `admin` owning any of `paths`, by reading every file list once; the paths
  // are compared exactly as the lists hold them.
  [[nodiscard]] static std::set<std::string> ownersOfFiles(const std::string& admin,
                                                           const std::set<std::string>& paths);

  // dpkg's package name rule: lower-case letters, digits, "+", "-" and ".", at least two
  // characters, beginning with a letter or digit.
  [[nodiscard]] static bool isValidPackageName(std::string_view name);

 private:
  void readList(const std::string& file, const std::string& package);

  std::map<std::string, DebianPackage, std::less<>> packages_;
  std::map<std::string, std::string, std::less<>> owners_;
};

}  // namespace corvane
