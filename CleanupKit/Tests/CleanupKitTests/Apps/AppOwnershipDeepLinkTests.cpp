#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Apps/AppOwnership.hpp>

namespace corvane {
namespace {

using Kind = AppOwnership::DeepLinkResolution::Kind;
using OptionalText = std::optional<std::string>;

InstalledApp deepLinkApp(std::string name, std::string bundleID, std::string path) {
  return InstalledApp(std::move(name), std::move(bundleID), std::move(path), "1.0", 0, 0, false,
                      true);
}

const std::vector<InstalledApp>& installed() {
  static const std::vector<InstalledApp> apps = {
      deepLinkApp("Editor", "com.example.Editor", "/Applications/Editor.app"),
      deepLinkApp("Editor", "com.example.Editor", "/Users/me/Applications/Editor.app"),
      deepLinkApp("Paint", "com.example.paint", "/Applications/Paint.app"),
      deepLinkApp("Sketch Pad", "com.example.sketch", "/Applications/Paint Pro.app"),
      deepLinkApp("Paint Pro", "com.example.paintpro", "/Applications/PaintPro.app"),
      deepLinkApp("Écrire", "fr.example.ecrire", "/Applications/Écrire.app"),
      // Desktop applications: identified by their desktop file id.
      deepLinkApp("Firefox ESR", "firefox-esr", "/usr/share/applications/firefox-esr.desktop"),
      deepLinkApp("Maps", "org.gnome.Maps", "/var/lib/flatpak/app/org.gnome.Maps"),
  };
  return apps;
}

// The input positions of the resolved applications.
std::vector<std::size_t> positions(const AppOwnership::DeepLinkResolution& resolution) {
  std::vector<std::size_t> found;
  for (const InstalledApp& resolved : resolution.apps()) {
    for (std::size_t index = 0; index < installed().size(); ++index) {
      if (installed()[index] == resolved) {
        found.push_back(index);
      }
    }
  }
  return found;
}

TEST(AppOwnershipDeepLinkTests, PathThenIdentifierThenNameDecide) {
  struct Case {
    OptionalText path;
    OptionalText bundleID;
    OptionalText name;
    Kind kind;
    std::vector<std::size_t> apps;
  };
  for (const auto& [path, bundleID, name, kind, apps] : std::vector<Case>{
           // An exact path picks one copy out of two with the same identifier.
           {"/Users/me/Applications/Editor.app", "com.example.Editor", {}, Kind::exact, {1}},
           {{}, "com.example.Editor", {}, Kind::ambiguous, {0, 1}},
           {{}, "COM.EXAMPLE.PAINT", {}, Kind::exact, {2}},
           // A path that differs by a trailing "/" or by case finds nothing and goes on.
           {"/Applications/Paint.app/", "com.example.paint", {}, Kind::exact, {2}},
           {"/applications/paint.app", {}, "paint", Kind::exact, {2}},
           {"/Applications/Missing.app", "com.example.sketch", {}, Kind::exact, {3}},
           // A name equal to one display name and another's bundle stem is ambiguous.
           {{}, {}, "paint pro", Kind::ambiguous, {3, 4}},
           {{}, {}, "SKETCH PAD", Kind::exact, {3}},
           {{}, {}, "écrire", Kind::exact, {5}},
           {{}, "com.unknown", "Paint", Kind::exact, {2}},
           // Empty keys are skipped as if absent; nothing fitting gives none.
           {"", "", "Paint", Kind::exact, {2}},
           {{}, "", "", Kind::none, {}},
           {{}, {}, {}, Kind::none, {}},
           {{}, "com.unknown", "Unknown", Kind::none, {}},
           {{}, {}, "Paint 2", Kind::none, {}},  // no version stripping
           // A desktop application by its id, with or without ".desktop", by name or by path.
           {{}, "firefox-esr.desktop", {}, Kind::exact, {6}},
           {{}, "FIREFOX-ESR", {}, Kind::exact, {6}},
           {{}, "org.gnome.Maps.desktop", {}, Kind::exact, {7}},
           {{}, {}, "firefox esr", Kind::exact, {6}},
           {{}, {}, "Maps", Kind::exact, {7}},
           {"/usr/share/applications/firefox-esr.desktop", {}, {}, Kind::exact, {6}},
           {{}, ".desktop", {}, Kind::none, {}},
           {{}, "firefox-esr.desktop.desktop", "Firefox ESR", Kind::exact, {6}},
       }) {
    const AppOwnership::DeepLinkResolution resolution =
        AppOwnership::resolveDeepLink(path, bundleID, name, installed());
    EXPECT_EQ(resolution.kind(), kind)
        << path.value_or("-") << " " << bundleID.value_or("-") << " " << name.value_or("-");
    EXPECT_EQ(positions(resolution), apps) << name.value_or("-");
  }
}

TEST(AppOwnershipDeepLinkTests, NothingInstalledResolvesToNone) {
  EXPECT_EQ(
      AppOwnership::resolveDeepLink("/Applications/Editor.app", "com.example.Editor", "Editor", {})
          .kind(),
      Kind::none);
}

}  // namespace
}  // namespace corvane
