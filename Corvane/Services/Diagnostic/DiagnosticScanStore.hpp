// The record of the last health scan on disk, for people to inspect: "last_diagnostic_scan.json",
// "last_diagnostic_scan.txt" and, when the assistant replied, "last_ai_scan_raw.txt" in the
// product folder. Nothing reads them back. Each save replaces the files atomically (0600) and
// never fails its caller: a file that cannot be written keeps its previous content.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/PlatformContext.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/Diagnostic/DiagnosticReport.hpp"

namespace corvane {

class DiagnosticScanStore {
 public:
  static constexpr std::string_view jsonFileName = "last_diagnostic_scan.json";
  static constexpr std::string_view dumpFileName = "last_diagnostic_scan.txt";
  static constexpr std::string_view rawReplyFileName = "last_ai_scan_raw.txt";

  // One finding as recorded; the secondary action is not kept.
  struct FindingDTO {
    std::string id;
    // The kind's and the action's raw values.
    std::string kind;
    // The severity's interface text in the language of the save: a label, not a code.
    std::string severity;
    std::string title;
    std::string detail;
    std::optional<std::string> metric;
    std::string action;
    std::string actionTitle;
    std::optional<std::int64_t> processPID;
    std::optional<std::string> processName;
    std::optional<std::string> appPath;
    std::optional<std::string> appBundleID;
  };

  struct AppDTO {
    std::string name;
    std::uint64_t bytes = 0;
  };

  struct Snapshot {
    Clock::WallTime scannedAt;
    bool useAI = false;
    std::string summaryLine;
    std::optional<std::string> aiNarrative;
    std::optional<std::string> lastError;
    std::uint64_t junkBytes = 0;
    std::uint64_t trashBytes = 0;
    std::optional<bool> cleanupIsPartial;
    std::optional<bool> monitorEvidenceIsComplete;
    std::vector<FindingDTO> findings;
    std::vector<AppDTO> largeApps;
  };

  // The folders of `context` decide where the files go.
  explicit DiagnosticScanStore(PlatformContext context);

  // Writes the record of `report`: into `directory` when given (created when missing), else where
  // the scan dumps go (the product folder, or its private stand-in in the temporary folder). The
  // raw reply file is written only when a reply is given (also an empty one); without one an
  // earlier file stays.
  void save(const DiagnosticReport& report, bool useAI, const std::optional<std::string>& lastError,
            const std::optional<std::string>& rawAIReply,
            const std::optional<std::string>& directory = std::nullopt,
            Localizer& localizer = Localizer::shared()) const;

  // The record of `report`, severity labels in the interface language of `localizer`.
  [[nodiscard]] static Snapshot snapshot(const DiagnosticReport& report, bool useAI,
                                         const std::optional<std::string>& lastError,
                                         Localizer& localizer = Localizer::shared());

  // Pretty-printed JSON with sorted keys, absent optional values left out, dates as
  // "2025-03-01T08:15:30Z". Text that is not valid UTF-8 is written with U+FFFD in its place.
  [[nodiscard]] static std::string renderJSON(const Snapshot& snapshot);

  // The text dump, one final line feed included.
  [[nodiscard]] static std::string renderDump(const Snapshot& snapshot);

 private:
  PlatformContext context_;
};

}  // namespace corvane
