// One installed application bundle as the inventory found it, with the size texts that every
// screen shows the same way. A plain value: copied freely between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/AppSource.hpp>

namespace corvane {

class UserDefaults;

// How far an application's size is known.
enum class AppSizeState {
  pending,      // not sized yet; both sizes are 0
  measured,     // every walk finished without anything left uncounted
  partial,      // incomplete but something was counted: the sizes are lower bounds
  unavailable,  // incomplete and nothing counted: both sizes are 0
};

struct InstalledApp {
  // From this much related data on, the size is also shown split into app and data.
  static constexpr std::uint64_t sizeSplitThresholdBytes = 52'428'800;
  // The user-defaults key of the interface language ("system", "en", "zh-Hans").
  static constexpr std::string_view languageDefaultsKey = "app.language";

  struct SizeComponents {
    std::string app;
    std::string data;
    friend bool operator==(const SizeComponents&, const SizeComponents&) = default;
  };

  std::string name;
  // The declared identifier, or the bundle's file name without ".app" when it declares none.
  std::string bundleIdentifier;
  // The bundle's path as it was found; the record's identity.
  std::string path;
  // The short version, or "—" when the bundle declares none.
  std::string version;
  // Allocated bytes inside the bundle, and in the application's data outside it.
  std::uint64_t bytes = 0;
  std::uint64_t relatedBytes = 0;
  AppSizeState sizeState = AppSizeState::pending;
  // The bundle lies under "/System".
  bool isSystemLocation = false;
  // An uninstall may move the bundle itself to the Trash.
  bool canTrashAppBundle = true;
  // Where it comes from; a bundle unless the desktop's applications listed it.
  AppSource source;
  // The desktop entry's Icon: a theme icon name or an icon file; empty for bundles.
  std::string icon;
  // The program the desktop entry starts, links resolved; empty when unknown.
  std::string program;

  InstalledApp() = default;
  // Without a state, the record is `measured` when either size is non-zero, else `pending`.
  InstalledApp(std::string name, std::string bundleIdentifier, std::string path,
               std::string version, std::uint64_t bytes, std::uint64_t relatedBytes,
               bool isSystemLocation, bool canTrashAppBundle,
               std::optional<AppSizeState> sizeState = std::nullopt);

  // Equality takes every stored field: the same bundle with another size is another value.
  // Whether two records stand for the same application is a question for `id()`.
  friend bool operator==(const InstalledApp&, const InstalledApp&) = default;

  [[nodiscard]] const std::string& id() const { return path; }
  // bytes + relatedBytes, saturating at 2^64-1.
  [[nodiscard]] std::uint64_t totalBytes() const;
  // totalBytes as a file-size text.
  [[nodiscard]] std::string formattedSize() const;
  // The file-size texts of bytes and relatedBytes; nothing below the split threshold.
  [[nodiscard]] std::optional<SizeComponents> formattedSizeComponents() const;
  // "App A · Data D" in English or "应用 A · 数据 D" in Chinese; nothing below the split threshold.
  [[nodiscard]] std::optional<std::string> formattedSizeDetail(bool english) const;
  // The split line in the interface language, decided on every call: "en" or "zh-Hans" under
  // "app.language" in `defaults` choose it; any other value, or none, leaves it to the first of
  // `preferredLanguages`: English when it begins with "en" in any case, else Chinese (also when
  // the list is empty).
  [[nodiscard]] std::optional<std::string> formattedSizeDetail(
      const UserDefaults& defaults, const std::vector<std::string>& preferredLanguages) const;
  // The same with the languages of this process's locale environment.
  [[nodiscard]] std::optional<std::string> formattedSizeDetail(const UserDefaults& defaults) const;
  // The icon file for the interface to draw: the bundle's, or a desktop entry's Icon when it is a
  // file; nothing when there is none (a theme icon name is in `icon`).
  [[nodiscard]] std::optional<std::string> iconFilePath() const;
};

}  // namespace corvane

template <>
struct std::hash<corvane::InstalledApp> {
  std::size_t operator()(const corvane::InstalledApp& app) const noexcept;
};
