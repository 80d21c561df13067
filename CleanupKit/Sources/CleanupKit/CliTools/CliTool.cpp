/*
 * Derives sums, running state and size texts from a tool's plain fields on each call, so nothing
 * goes stale when a field changes. The hashes cover the same fields as the defaulted equality,
 * which makes equal values hash equally. A field taken out of equality must leave the hash as
 * well, or that rule breaks.
 */
#include <algorithm>

#include <CleanupKit/CliTools/CliTool.hpp>
#include <PlatformKit/ByteCountFormatter.hpp>
#include <PlatformKit/Hashing.hpp>

namespace corvane {
namespace {

std::string fileSize(std::uint64_t bytes) {
  // The formatter takes a signed count, so the value survives the cast only below 2^63.
  return ByteCountFormatter::string(static_cast<std::int64_t>(bytes),
                                    ByteCountFormatter::CountStyle::file);
}

// The count goes in first, so an empty list still leaves its mark and the elements of neighbouring
// lists do not run together. Element order affects the result, as it does in equality.
template <typename T>
void hashList(std::size_t& seed, const std::vector<T>& list) {
  hashCombine(seed, list.size());
  for (const T& element : list) {
    hashCombine(seed, element);
  }
}

}  // namespace

std::uint64_t CliTool::dataBytes() const {
  std::uint64_t sum = 0;
  for (const CliDataDir& dataDir : dataDirs) {
    sum += dataDir.bytes;  // unsigned: wraps modulo 2^64
  }
  return sum;
}

std::uint64_t CliTool::totalBytes() const {
  // A program of 300 bytes with data folders of 100 and 50 gives 450.
  return programBytes + dataBytes();
}

bool CliTool::isRunning() const {
  // False for a tool without agents; the flags date from the inventory and are not refreshed here.
  return std::ranges::any_of(agents, &CliLaunchAgentInfo::running);
}

std::string CliTool::formattedProgramSize() const {
  return fileSize(programBytes);
}

std::string CliTool::formattedDataSize() const {
  return fileSize(dataBytes());
}

std::string CliTool::formattedTotalSize() const {
  return fileSize(totalBytes());
}

}  // namespace corvane

std::size_t std::hash<corvane::CliDataDir>::operator()(
    const corvane::CliDataDir& dataDir) const noexcept {
  std::size_t seed = 0;
  corvane::hashCombine(seed, dataDir.path);
  corvane::hashCombine(seed, dataDir.bytes);
  corvane::hashCombine(seed, dataDir.riskNote);
  return seed;
}

std::size_t std::hash<corvane::CliLaunchAgentInfo>::operator()(
    const corvane::CliLaunchAgentInfo& agent) const noexcept {
  std::size_t seed = 0;
  corvane::hashCombine(seed, agent.label);
  corvane::hashCombine(seed, agent.plistPath);
  corvane::hashCombine(seed, agent.running);
  return seed;
}

std::size_t std::hash<corvane::CliTool>::operator()(const corvane::CliTool& tool) const noexcept {
  using corvane::hashCombine;
  std::size_t seed = 0;
  hashCombine(seed, tool.id);
  hashCombine(seed, tool.displayName);
  hashCombine(seed, corvane::rawValue(tool.channel));
  hashCombine(seed, tool.packageId);
  corvane::hashList(seed, tool.programPaths);
  hashCombine(seed, tool.programBytes);
  corvane::hashList(seed, tool.dataDirs);
  corvane::hashList(seed, tool.agents);
  corvane::hashList(seed, tool.bins);
  hashCombine(seed, tool.isProtected);
  hashCombine(seed, tool.detail);
  // The map iterates in key order, so the hash does not depend on insertion order.
  hashCombine(seed, tool.manualEntryEvidence.size());
  for (const auto& [path, evidence] : tool.manualEntryEvidence) {
    hashCombine(seed, path);
    hashCombine(seed, evidence);
  }
  return seed;
}
