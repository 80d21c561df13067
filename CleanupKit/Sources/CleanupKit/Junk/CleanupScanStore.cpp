/*
 * Renders the outcome of a junk scan as text and hands it to ScanDumpFile, which finds the path
 * and does the writing. Saving takes the time from the context's clock and passes everything on to
 * a static render step that depends on its arguments alone. That step sums the groups, writes the
 * summary lines and the assistant's text, then has one helper write each category, and ends with
 * fixed notes.
 */
#include <algorithm>
#include <sstream>

#include <CleanupKit/Junk/CleanupScanStore.hpp>
#include <PlatformKit/ScanDumpFile.hpp>

namespace corvane {
namespace {

using ScanDumpFile::boolText;

// Writes one summary line for the category, then its items in the order the group holds them.
// defaultOn tells the category's default, while [x] and the selected sum follow the items' current
// state, so the two can disagree.
void writeGroup(std::ostringstream& out, const CleanupCategoryGroup& group) {
  out << '[' << rawValue(group.category) << "] " << title(group.category)
      << " items=" << group.items.size() << " total=" << group.totalBytes()
      << " selected=" << group.selectedBytes()
      << " defaultOn=" << boolText(defaultSelected(group.category)) << '\n';
  // With 15 items, 12 are listed and the closing line counts 3 more; with 12 or fewer that line is
  // left out. Since listed never exceeds the item count, the unsigned subtraction below cannot
  // wrap.
  const std::size_t listed = std::min(group.items.size(), CleanupScanStore::itemLinesPerCategory);
  for (std::size_t position = 0; position < listed; ++position) {
    const CleanableItem& item = group.items[position];
    out << "  - " << (item.isSelected ? "[x]" : "[ ]") << ' ' << item.name << ' ' << item.bytes
        << " risk=" << rawValue(item.risk) << " sizeLowerBound=" << boolText(item.sizeIsLowerBound)
        << " path=" << item.path << '\n';
  }
  if (group.items.size() > listed) {
    out << "  \u2026 +" << group.items.size() - listed << " more\n";
  }
}

}  // namespace

CleanupScanStore::CleanupScanStore(PlatformContext context) : context_(std::move(context)) {}

std::string CleanupScanStore::textURL() const {
  return ScanDumpFile::location(context_, fileName);
}

void CleanupScanStore::save(const std::vector<CleanupCategoryGroup>& groups,
                            std::uint64_t selectedBytes, std::int64_t selectedCount,
                            const std::optional<std::string>& aiNarrative, bool usedAI,
                            const std::optional<std::string>& aiError) const {
  ScanDumpFile::write(context_, fileName,
                      render(groups, selectedBytes, selectedCount, aiNarrative, usedAI, aiError,
                             context_.clock->now()));
}

std::string CleanupScanStore::render(const std::vector<CleanupCategoryGroup>& groups,
                                     std::uint64_t selectedBytes, std::int64_t selectedCount,
                                     const std::optional<std::string>& aiNarrative, bool usedAI,
                                     const std::optional<std::string>& aiError,
                                     Clock::WallTime scannedAt) {
  // A plain sum over all items, nested ones included: a folder of 100 bytes and an item of 40
  // inside it give 140, where CleanupPreviewIndex::nonNestedBytes would give 100.
  std::uint64_t totalBytes = 0;
  bool partial = false;
  for (const CleanupCategoryGroup& group : groups) {
    for (const CleanableItem& item : group.items) {
      totalBytes += item.bytes;
    }
    // One partial group is enough to mark the whole dump as partial.
    partial = partial || group.isPartial;
  }
  std::ostringstream out;
  out << "Corvane cleanup scan dump\n"
      << "scannedAt: " << ScanDumpFile::utcDescription(scannedAt) << '\n'
      << "usedAI: " << boolText(usedAI) << '\n'
      << "groups: " << groups.size() << '\n'
      << "totalBytes: " << totalBytes << '\n'
      << "partial: " << boolText(partial) << '\n'
      << "defaultSelectedBytes: " << selectedBytes << '\n'
      << "defaultSelectedCount: " << selectedCount << '\n';
  if (aiError && !aiError->empty()) {
    out << "aiError: " << *aiError << '\n';
  }
  // The narrative goes out as it stands, line breaks included, so it has a section of its own.
  if (aiNarrative && !aiNarrative->empty()) {
    out << "--- aiNarrative ---\n" << *aiNarrative << '\n';
  }
  out << "--- categories ---\n";
  for (const CleanupCategoryGroup& group : groups) {
    writeGroup(out, group);
  }
  out << "--- notes ---\n"
      << "largeAppData: inventory only, never default-selected (not junk)\n"
      << "trash default unselected; emptying trash = permanent delete\n"
      << "AI only narrates / suggests; never deletes\n"
      << "Hermes CLI uninstallable with strong confirm; Corvane hard-locked only\n";
  return out.str();
}

}  // namespace corvane
