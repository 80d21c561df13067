// Fixtures of the helper tests: application bundles, the machine one move runs on (an
// applications folder, the helper's staging anchor, and the home and Trash of the unprivileged
// user), journals read back, and commands run with their output.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/types.h>

#include <PlatformKit/PropertyList.hpp>
#include <PlatformKit/PropertyValue.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>
#include <UninstallHelperCore/TrustedUninstallContext.hpp>
#include <UninstallHelperCore/UninstallCoreFailure.hpp>
#include <UninstallHelperCore/UninstallRequest.hpp>

namespace corvane {

// Failures print as their code and errno in test messages.
void PrintTo(const UninstallCoreFailure& failure, std::ostream* stream);

}  // namespace corvane

namespace corvane::testing {

// An ordinary application's Info.plist.
[[nodiscard]] PropertyValue::Dictionary applicationInfo(std::string_view identifier);

// Writes the bundle `folder`/`name`: "Contents/Info.plist" holding `info` in `format` and its
// program in "Contents/MacOS". Answers the bundle's path.
std::string writeBundle(const std::string& folder, std::string_view name,
                        const PropertyValue::Dictionary& info,
                        PropertyList::Format format = PropertyList::Format::xml);

// The machine of one move. Everything lies in a temporary folder: "Applications" (root's, 0755),
// the staging anchor "anchor" (root's, 0700) and "home" with ".local/share/Trash/files" and
// "info", all of the unprivileged user and private to it.
class MoveFixture {
 public:
  static constexpr uid_t user = UnprivilegedChild::uid;
  static constexpr gid_t group = UnprivilegedChild::gid;

  MoveFixture();

  [[nodiscard]] const TemporaryDirectory& root() const { return root_; }
  [[nodiscard]] std::string applications() const { return root_ / "Applications"; }
  [[nodiscard]] std::string anchor() const { return root_ / "anchor"; }
  [[nodiscard]] std::string home() const { return root_ / "home"; }
  [[nodiscard]] std::string trash() const { return home() + "/.local/share/Trash"; }
  [[nodiscard]] std::string trashFiles() const { return trash() + "/files"; }
  [[nodiscard]] std::string trashInfo() const { return trash() + "/info"; }
  [[nodiscard]] std::string staging() const;

  // A test context: this process as staging owner, no root ancestors required.
  [[nodiscard]] TrustedUninstallContext context() const;

  // Writes an ordinary bundle NAME into the applications folder (or `folder`).
  std::string addBundle(std::string_view name, std::string_view identifier = "org.example.Viewer",
                        std::optional<std::string> folder = std::nullopt) const;
  // The application's request for the entry NAME in the applications folder, as captured now.
  [[nodiscard]] UninstallRequest request(std::string_view name) const;

 private:
  TemporaryDirectory root_;
};

// The journal at `path`; a failed test and null when it does not hold one JSON object.
[[nodiscard]] nlohmann::json readJournal(const std::string& path);

// The names in a folder, sorted; empty when it cannot be read.
[[nodiscard]] std::vector<std::string> entries(const std::string& folder);

// The owner and permission bits (set-id and sticky included) of `path`, a link taken as the link.
struct FileStatus {
  uid_t owner = 0;
  mode_t mode = 0;
};
// A failed test and zeros when `path` cannot be examined.
[[nodiscard]] FileStatus statusOf(const std::string& path);

struct CommandOutput {
  int status = -1;     // the exit status, or -1 when the command did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs `arguments` (the first an absolute program path) with `environment` only, as `user` when
// given, and waits for it.
[[nodiscard]] CommandOutput runCommand(const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& environment = {},
                                       std::optional<uid_t> user = std::nullopt);

// Adds the access-list entry `entry` ("u:65534:rx") to `path` with setfacl. False with the
// reason in `why` when setfacl is missing or the file system keeps no access lists.
[[nodiscard]] bool addAccessListEntry(const std::string& path, std::string_view entry,
                                      std::string* why);

}  // namespace corvane::testing
