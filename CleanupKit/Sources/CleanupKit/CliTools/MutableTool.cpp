/*
 * Folds tool records into one entry per tool. `merge` takes the key from `mergeKey`, stores a
 * record whose key is new and otherwise unites its fields with the entry. The order of the calls
 * matters for some fields: the first non-empty detail stays, while a later agent or data folder
 * replaces an earlier one with the same key.
 */
#include <algorithm>
#include <map>
#include <utility>

#include <CleanupKit/CliTools/MutableTool.hpp>
#include <CleanupKit/Detail/PlainTextOrder.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::CliToolInventory {
namespace {

std::vector<std::string> united(std::vector<std::string> existing,
                                std::vector<std::string> incoming) {
  existing.insert(existing.end(), std::make_move_iterator(incoming.begin()),
                  std::make_move_iterator(incoming.end()));
  return Detail::sortedUniqueTexts(std::move(existing));
}

// Both lists keyed by `keyOf`, a later element replacing an earlier one with the same key (texts
// that differ only in composition are one key), in plain text order of the keys: byte order of
// the composed keys.
template <typename T, typename KeyOf>
std::vector<T> unitedByKey(const std::vector<T>& existing, const std::vector<T>& incoming,
                           KeyOf keyOf) {
  std::map<std::string, T> byKey;
  for (const std::vector<T>* list : {&existing, &incoming}) {
    for (const T& element : *list) {
      byKey.insert_or_assign(Text::canonicallyComposed(keyOf(element)), element);
    }
  }
  std::vector<T> result;
  result.reserve(byKey.size());
  for (auto& entry : byKey) {
    result.push_back(std::move(entry.second));
  }
  return result;
}

bool mentionsGateway(std::string_view displayName) {
  return Text::lowercased(displayName).find("gateway") != std::string::npos;
}

}  // namespace

// An id such as "codex-cli" gives "product:codex" in any channel, so packages of one family merge
// across channels. An id holding both "claude" and "codex" goes to "codex", which stands earlier
// in the list. Other ids keep their channel in the key.
std::string normalizeKey(CliToolChannel channel, std::string_view packageId) {
  const std::string lowered = Text::lowercased(packageId);
  for (const std::string_view family : productFamilies) {
    if (lowered.find(family) != std::string::npos) {
      return "product:" + std::string(family);
    }
  }
  return std::string(rawValue(channel)) + ":" + lowered;
}

std::string mergeKey(const MutableTool& record) {
  return record.standaloneKey ? *record.standaloneKey
                              : normalizeKey(record.channel, record.packageId);
}

void merge(MutableTool record, ToolMap& tools) {
  std::string key = mergeKey(record);
  const auto found = tools.find(key);
  if (found == tools.end()) {
    // The id is set first, because `key` is moved into the map on the next line.
    record.id = key;
    tools.emplace(std::move(key), std::move(record));
    return;
  }
  MutableTool& entry = found->second;
  entry.id = key;
  entry.programPaths = united(std::move(entry.programPaths), std::move(record.programPaths));
  for (auto& [path, evidence] : record.manualEntryEvidence) {
    entry.manualEntryEvidence.insert_or_assign(path, std::move(evidence));
  }
  // The larger size and not the sum, since both records may describe the same files.
  entry.programBytes = std::max(entry.programBytes, record.programBytes);
  entry.bins = united(std::move(entry.bins), std::move(record.bins));
  entry.isProtected = entry.isProtected || record.isProtected;
  entry.agents = unitedByKey(entry.agents, record.agents,
                             [](const CliLaunchAgentInfo& agent) { return agent.label; });
  entry.dataDirs =
      unitedByKey(entry.dataDirs, record.dataDirs, [](const CliDataDir& dir) { return dir.path; });
  if (entry.detail.empty()) {
    entry.detail = std::move(record.detail);
  }
  // Channel and package id change together, so the id stays valid for its channel. Between two
  // package managers the entry keeps its own.
  if (!isPackageManager(entry.channel) && isPackageManager(record.channel)) {
    entry.channel = record.channel;
    entry.packageId = std::move(record.packageId);
  }
  // `record.agents` is still filled here because `unitedByKey` copies its elements; moving them
  // out above would make this test fail.
  if (!record.agents.empty() && mentionsGateway(record.displayName)) {
    entry.displayName = std::move(record.displayName);
  }
}

}  // namespace corvane::CliToolInventory
