#include <ctime>
#include <sstream>
#include <unistd.h>

#include <sys/stat.h>

#include <CleanupKit/Junk/CleanupScanStore.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

// "2025-03-01 08:05:09 +0000".
std::string utcDescription(Clock::WallTime date) {
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
  std::tm parts{};
  ::gmtime_r(&seconds, &parts);
  char text[64] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
  return text;
}

const char* boolText(bool value) {
  return value ? "true" : "false";
}

// A folder in a shared place is used only when it is a real folder that this user alone owns
// and can write, so nobody else can plant or replace the dump.
bool isPrivateFolder(const std::string& folder) {
  struct stat status {};
  return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void writeGroup(std::ostringstream& out, const CleanupCategoryGroup& group) {
  out << '[' << rawValue(group.category) << "] " << title(group.category)
      << " items=" << group.items.size() << " total=" << group.totalBytes()
      << " selected=" << group.selectedBytes()
      << " defaultOn=" << boolText(defaultSelected(group.category)) << '\n';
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

bool CleanupScanStore::usesTemporaryFolder() const {
  return context_.dataHome.empty();
}

std::string CleanupScanStore::textURL() const {
  const std::string base = usesTemporaryFolder() ? context_.temporaryDirectory : context_.dataHome;
  const std::string folder =
      Path::appendingComponent(base, std::string(PlatformContext::productFolderName));
  (void)FileSystem::createDirectories(folder, 0700);
  return Path::appendingComponent(folder, std::string(fileName));
}

void CleanupScanStore::save(const std::vector<CleanupCategoryGroup>& groups,
                            std::uint64_t selectedBytes, std::int64_t selectedCount,
                            const std::optional<std::string>& aiNarrative, bool usedAI,
                            const std::optional<std::string>& aiError) const {
  const std::string text = render(groups, selectedBytes, selectedCount, aiNarrative, usedAI,
                                  aiError, context_.clock->now());
  const std::string file = textURL();
  if (usesTemporaryFolder() && !isPrivateFolder(Path::deletingLastComponent(file))) {
    return;
  }
  (void)FileSystem::writeAtomically(file, text, 0600);
}

std::string CleanupScanStore::render(const std::vector<CleanupCategoryGroup>& groups,
                                     std::uint64_t selectedBytes, std::int64_t selectedCount,
                                     const std::optional<std::string>& aiNarrative, bool usedAI,
                                     const std::optional<std::string>& aiError,
                                     Clock::WallTime scannedAt) {
  std::uint64_t totalBytes = 0;
  bool partial = false;
  for (const CleanupCategoryGroup& group : groups) {
    for (const CleanableItem& item : group.items) {
      totalBytes += item.bytes;
    }
    partial = partial || group.isPartial;
  }
  std::ostringstream out;
  out << "Corvane cleanup scan dump\n"
      << "scannedAt: " << utcDescription(scannedAt) << '\n'
      << "usedAI: " << boolText(usedAI) << '\n'
      << "groups: " << groups.size() << '\n'
      << "totalBytes: " << totalBytes << '\n'
      << "partial: " << boolText(partial) << '\n'
      << "defaultSelectedBytes: " << selectedBytes << '\n'
      << "defaultSelectedCount: " << selectedCount << '\n';
  if (aiError && !aiError->empty()) {
    out << "aiError: " << *aiError << '\n';
  }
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
