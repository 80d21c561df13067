/*
 * Turns one software inventory and the assistant's outcome into a text report and hands it to the
 * shared dump writer. Saving stamps the report with the context's clock, while rendering is a pure
 * function of its arguments, so the same input and time give the same text. The sections come in a
 * fixed order, and those with nothing to say are left out along with their headings.
 */
#include <algorithm>
#include <sstream>

#include <CleanupKit/Uninstall/Detail/SoftwareListing.hpp>
#include <CleanupKit/Uninstall/SoftwareScanStore.hpp>
#include <PlatformKit/ScanDumpFile.hpp>

namespace corvane {
namespace {

using ScanDumpFile::boolText;

// Absent and empty texts count the same, so an empty error or narrative leaves no bare label in
// the dump.
bool isPresent(const std::optional<std::string>& text) {
  return text && !text->empty();
}

}  // namespace

SoftwareScanStore::SoftwareScanStore(PlatformContext context) : context_(std::move(context)) {}

std::string SoftwareScanStore::textURL() const {
  return ScanDumpFile::location(context_, fileName);
}

void SoftwareScanStore::save(const std::vector<InstalledApp>& apps, SoftwareSort sort,
                             const std::optional<std::string>& aiNarrative, bool usedAI,
                             const std::optional<std::string>& error,
                             const std::vector<SoftwareAIPreviewAction>& previewActions) const {
  ScanDumpFile::write(
      context_, fileName,
      render(apps, sort, aiNarrative, usedAI, error, previewActions, context_.clock->now()));
}

std::string SoftwareScanStore::render(const std::vector<InstalledApp>& apps, SoftwareSort sort,
                                      const std::optional<std::string>& aiNarrative, bool usedAI,
                                      const std::optional<std::string>& error,
                                      const std::vector<SoftwareAIPreviewAction>& previewActions,
                                      Clock::WallTime scannedAt) {
  std::ostringstream out;
  out << "Corvane software scan dump\n"
      << "scannedAt: " << ScanDumpFile::utcDescription(scannedAt) << '\n'
      << "usedAI: " << boolText(usedAI) << '\n'
      << "sort: " << rawValue(sort) << '\n'
      << "appCount: " << apps.size() << '\n';
  if (isPresent(error)) {
    out << "aiError: " << *error << '\n';
  }
  if (isPresent(aiNarrative)) {
    out << "--- aiNarrative ---\n" << *aiNarrative << '\n';
  }
  if (!previewActions.empty()) {
    out << "--- aiPreviewActions ---\n";
    for (const SoftwareAIPreviewAction& action : previewActions) {
      // A proposal without an identifier prints "bundle=-"; one that holds an empty identifier
      // prints nothing after the equals sign.
      out << "- " << action.title << " path=" << action.path
          << " bundle=" << action.bundleID.value_or("-") << " reason=" << action.reason << '\n';
    }
  }
  out << "--- topBySize ---\n";
  const std::vector<InstalledApp> largest = Detail::largestFirst(apps);
  // Bounds the loop for short lists: with 3 applications 3 rows are written, with 40 only the
  // first 25, while appCount above still says 40.
  const std::size_t listed = std::min(largest.size(), listedApps);
  for (std::size_t position = 0; position < listed; ++position) {
    const InstalledApp& app = largest[position];
    out << "- " << app.name << " total=" << app.totalBytes() << " app=" << app.bytes
        << " related=" << app.relatedBytes << " system=" << boolText(app.isSystemLocation)
        << " path=" << app.path << '\n';
  }
  out << "--- notes ---\n"
      << "AI inventory only; never auto-uninstall; large app != fault\n";
  return out.str();
}

}  // namespace corvane
