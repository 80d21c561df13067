// Which Flatpak applications the user's and the system's installations hold, read from the
// installations' own folders (no flatpak command runs): an application is installed where
// app/<id>/<arch>/<branch>/active names a deployment folder, and app/<id>/current points at the
// branch whose files the desktop's exports link to. Besides the user's and the default system
// installation, the configuration may name further system installations (an SD card, a shared
// disk), and FLATPAK_USER_DIR, FLATPAK_SYSTEM_DIR and FLATPAK_CONFIG_DIR move the folders.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

enum class FlatpakScope { user, system };

struct FlatpakInstallation {
  FlatpakScope scope = FlatpakScope::user;
  // The installation folder, holding app/ and exports/.
  std::string path;
  // The id of a system installation the configuration adds ("extra"); empty for the user's and
  // the default system installation.
  std::string id = {};

  bool operator==(const FlatpakInstallation&) const = default;

  // How the flatpak command names it: "--user", "--system" or "--installation=<id>".
  [[nodiscard]] std::string commandOption() const;
  // The folder of the desktop entries it exports: path/exports/share/applications.
  [[nodiscard]] std::string exportedApplications() const;
};

struct FlatpakApplication {
  // The application id ("org.gnome.Maps"), checked to be a valid Flatpak name.
  std::string id;
  std::string arch;
  std::string branch;
  // The active deployment folder (links resolved): its files/, export/ and metadata.
  std::string deploymentPath;
  // app/<id>/current points at this arch and branch.
  bool isCurrent = false;
  FlatpakInstallation installation;

  bool operator==(const FlatpakApplication&) const = default;

  // "app/<id>/<arch>/<branch>", the ref the flatpak command takes.
  [[nodiscard]] std::string ref() const;
};

struct FlatpakInstallations {
  // What the flatpak command takes from its environment; an empty value stands for one not set.
  struct Overrides {
    // FLATPAK_USER_DIR: the user's installation in place of data folder/flatpak.
    std::string userDirectory;
    // FLATPAK_SYSTEM_DIR: the default system installation in place of /var/lib/flatpak.
    std::string systemDirectory;
    // FLATPAK_CONFIG_DIR: the configuration folder in place of /etc/flatpak.
    std::string configurationDirectory;

    [[nodiscard]] static Overrides ofThisProcess();
  };

  // A system installation that a configuration file names.
  struct Configured {
    std::string id;
    std::string path;
    bool operator==(const Configured&) const = default;
  };

  // The installations read, each listed whether or not it exists.
  std::vector<FlatpakInstallation> installations;
  // Every deployed application branch, by installation, then id, arch and branch.
  std::vector<FlatpakApplication> applications;
  // False when an installation's app folder, or one application's folder in it, exists but could
  // not be read, or when an installation could not be located (an override or a configuration
  // file that cannot be used): an id missing from `applications` may then still be installed.
  bool isComplete = true;

  // The installations the flatpak command's --user and --system reach: the user's
  // (FLATPAK_USER_DIR, else data folder/flatpak) and the default system one (FLATPAK_SYSTEM_DIR,
  // else /var/lib/flatpak, under the system root), in that order. An override that is no absolute
  // path locates nothing.
  [[nodiscard]] static FlatpakInstallations read(const PlatformContext& context,
                                                 const Overrides& overrides);
  // The same with this process's environment.
  [[nodiscard]] static FlatpakInstallations read(const PlatformContext& context);
  // Those and after them every system installation of the configuration folder's
  // installations.d/*.conf (FLATPAK_CONFIG_DIR, else /etc/flatpak, under the system root), in
  // file name order: what proves that no installation holds an id. A file that cannot be read or
  // used leaves the result incomplete.
  [[nodiscard]] static FlatpakInstallations readAll(const PlatformContext& context,
                                                    const Overrides& overrides);
  [[nodiscard]] static FlatpakInstallations readAll(const PlatformContext& context);
  // Reads the given installations.
  [[nodiscard]] static FlatpakInstallations read(std::vector<FlatpakInstallation> installations);

  // The installations a file of installations.d names, as flatpak reads it (the key file format
  // of desktop entries): each [Installation "<id>"] group with its Path, in the file's order;
  // other groups are ignored. Nothing when flatpak would refuse the file: a line that is no group,
  // key or comment, a key before any group, text that is not UTF-8, or an installation group
  // without an id or without an absolute Path. A group with several Paths gives each.
  [[nodiscard]] static std::optional<std::vector<Configured>> configuredIn(std::string_view text);

  // The branches of `id` in `installation`, the current one first; none when it holds no `id`.
  [[nodiscard]] std::vector<FlatpakApplication> branches(
      std::string_view id, const FlatpakInstallation& installation) const;
  // The branch the desktop runs of `id` in `installation`: the current one, else the first.
  [[nodiscard]] std::optional<FlatpakApplication> current(
      std::string_view id, const FlatpakInstallation& installation) const;
  // Some installation holds `id`, or could not be read completely (so it might): what decides
  // that data named after `id` is no leftover.
  [[nodiscard]] bool mayHold(std::string_view id) const;

  // A Flatpak application id: three or more dot-separated elements of ASCII letters, digits, "_"
  // and "-", none empty or beginning with a digit, at most 255 characters.
  [[nodiscard]] static bool isValidApplicationId(std::string_view id);
};

}  // namespace corvane
