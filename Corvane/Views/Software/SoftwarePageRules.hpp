// What the software page shows, decided from the software service's published state for the list
// kind on show: the scan cards, the hint, the error and the list of the workbench, the activity
// card's title and action, and the texts of the application and tool rows. Pure; main thread
// only because the service lives there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/CliTools/CliTool.hpp>
#include <CleanupKit/Model/ScanJourney.hpp>
#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <CleanupKit/Uninstall/SoftwareTierGroup.hpp>

namespace corvane::SoftwarePageRules {

// The service's state for one list kind.
struct Facts {
  bool hasInventory = false;
  bool isScanning = false;
  ScanJourney::Status status = ScanJourney::Status::idle;
  std::optional<std::string> inventoryError;

  [[nodiscard]] static Facts of(const SoftwareService& service, SoftwareListKind kind);
};

// No inventory, nothing scanning, an idle journey and no error: the scan entry card alone.
[[nodiscard]] bool showsEntry(const Facts& facts);
// Scanning, a stopped journey or an error.
[[nodiscard]] bool showsScanActivity(const Facts& facts);

// What fills the workbench, top to bottom.
struct Content {
  bool entry = false;
  bool activity = false;
  bool hint = false;
  bool error = false;
  bool list = false;
  friend bool operator==(const Content&, const Content&) = default;
};
// `hasHint`: a deep-link hint is set and the application list is on show.
[[nodiscard]] Content content(const Facts& facts, bool hasHint);

// The application inventory finished and some sizes are still pending.
[[nodiscard]] bool canResumeSizes(const SoftwareService& service);

// The scan activity card's title in the interface language.
[[nodiscard]] std::string activityTitle(const SoftwareService& service, SoftwareListKind kind);

// The size text of an application row, in the interface language.
[[nodiscard]] std::string sizeLabel(const InstalledApp& app, bool isSizingApps);
// "App A · Data D" in the interface language when the data reaches the split threshold, else
// empty.
[[nodiscard]] std::string sizeDetail(const InstalledApp& app);

// The one tag of an application row, first rule that holds.
enum class AppTag { none, cleaned, ownApp, system };
[[nodiscard]] AppTag appTag(const InstalledApp& app, bool cleaned, std::string_view ownBundleID);
// The tag's text key, empty for none.
[[nodiscard]] std::string_view tagKey(AppTag tag);
// The text key of the tag that names where a desktop application comes from ("Package",
// "Flatpak", …), shown in place of no tag or the system tag; empty for a bundle.
[[nodiscard]] std::string_view sourceTagKey(AppSourceKind kind);
// The text key of the help on the action of an application whose own removal this page does not
// run; empty when the page removes it.
[[nodiscard]] std::string_view protectedHelpKey(const InstalledApp& app);

// The tier section's total in the interface language: "≥ " before it when an application of the
// tier is partly measured.
[[nodiscard]] std::string tierTotalText(const SoftwareTierGroup& group);

// The line under a tool's name: package, up to three commands, the agent count.
[[nodiscard]] std::string cliSubtitle(const CliTool& tool);
// `bytes` in the interface language, or "0 B" for nothing.
[[nodiscard]] std::string cliSizeText(std::uint64_t bytes);

}  // namespace corvane::SoftwarePageRules
