// The tool inventory's working record and the merge that folds every record of one tool into one
// entry of the keyed working collection. Every discovery step produces these; the pipeline turns
// the collection into `CliTool` values at the end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <CleanupKit/CliTools/CliTool.hpp>

namespace corvane::CliToolInventory {

// The twelve fields of `CliTool` and the merge key of a hand-installed standalone program.
struct MutableTool : CliTool {
  // "standalone:" + command name + ":" + device + ":" + inode of the program file; when present it
  // is the record's merge key, so one file reached through two command folders is one tool.
  std::optional<std::string> standaloneKey;

  friend bool operator==(const MutableTool&, const MutableTool&) = default;

  // The twelve fields, without the standalone key.
  [[nodiscard]] CliTool toCliTool() const { return static_cast<const CliTool&>(*this); }
};

// The working collection: merge key to record. Its iteration order is unspecified.
using ToolMap = std::unordered_map<std::string, MutableTool>;

// The product-family names that fold every package of one product into one tool, in the order
// that decides between several matches.
inline constexpr std::string_view productFamilies[] = {"openclaw", "hermes", "codex", "claude",
                                                       "kimi",     "gemini", "grok",  "aider"};

// The merge key of a package: "product:" + the first product-family name that the lower-cased id
// contains, else the channel's raw value + ":" + the lower-cased id.
[[nodiscard]] std::string normalizeKey(CliToolChannel channel, std::string_view packageId);

// The key under which `record` is kept: its standalone key, else `normalizeKey`.
[[nodiscard]] std::string mergeKey(const MutableTool& record);

// Folds `record` into `tools` under its merge key. A new key stores the record with its id
// replaced by the key. An existing entry E absorbs the record R: paths and commands are united
// and sorted, agents and data folders united by label and path (R's win) and sorted, the larger
// program size, protected if either is, E's detail unless empty, R's channel and package id when
// R comes from a package manager and E does not, R's display name when R brings a launch agent
// and its name mentions "gateway"; E's standalone key stays.
void merge(MutableTool record, ToolMap& tools);

}  // namespace corvane::CliToolInventory
