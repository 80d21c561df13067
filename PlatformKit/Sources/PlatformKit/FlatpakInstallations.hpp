// Which Flatpak applications the user's and the system's installation hold, read from the
// installations' own folders (no flatpak command runs): an application is installed where
// app/<id>/<arch>/<branch>/active names a deployment folder, and app/<id>/current points at the
// branch whose files the desktop's exports link to.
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

  bool operator==(const FlatpakInstallation&) const = default;

  // How the flatpak command names it: "--user" or "--system".
  [[nodiscard]] std::string_view commandOption() const;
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
  // The user's installation (data folder/flatpak) and the system's (/var/lib/flatpak under the
  // system root), in that order, each listed whether or not it exists.
  std::vector<FlatpakInstallation> installations;
  // Every deployed application branch, by installation, then id, arch and branch.
  std::vector<FlatpakApplication> applications;
  // False when an installation's app folder, or one application's folder in it, exists but could
  // not be read: an id missing from `applications` may then still be installed.
  bool isComplete = true;

  // Reads both installations of `context`.
  [[nodiscard]] static FlatpakInstallations read(const PlatformContext& context);
  // Reads the given installations.
  [[nodiscard]] static FlatpakInstallations read(std::vector<FlatpakInstallation> installations);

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
