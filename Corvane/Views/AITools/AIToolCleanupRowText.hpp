// The texts of the AI tool cleanup page that depend on a candidate's recorded facts or on an issue
// code: the size column, the model and worktree lines, the group summaries and where an issue is
// shown. Facts are text written by the inventories; a fact that is not a plain number counts as
// missing, never as zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <CleanupKit/AITools/AIConversationAge.hpp>
#include <CleanupKit/AITools/AIDataSection.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIToolCleanupGroup.hpp"

namespace corvane::AIToolCleanupRowText {

// An optional "+" or "-" and one or more digits, within range; anything else is no number.
[[nodiscard]] std::optional<std::int64_t> signedNumber(std::string_view text);
[[nodiscard]] std::optional<std::uint64_t> unsignedNumber(std::string_view text);
[[nodiscard]] std::optional<std::int64_t> signedFact(const AICleanupCandidate& candidate,
                                                     const std::string& key);

// The size column: a dash without resources, "≥ " before a size that was not measured in full.
[[nodiscard]] std::string sizeText(const AICleanupCandidate& candidate);
// The model's full size when it exceeds the candidate's own bytes.
[[nodiscard]] std::optional<std::uint64_t> fullModelBytes(const AICleanupCandidate& candidate);
// The line under a model: its shared files and full size; empty when it has no shared files.
[[nodiscard]] std::string modelLine(const AICleanupCandidate& candidate,
                                    Localizer& localizer = Localizer::shared());
[[nodiscard]] std::string worktreeDetails(const AICleanupCandidate& candidate,
                                          Localizer& localizer = Localizer::shared());

// The section an issue code is shown in; nothing for a page-level issue.
[[nodiscard]] std::optional<AIDataSection> issueSection(std::string_view code);

// The line under a group's title; `age` is the owner's age preset.
[[nodiscard]] std::string groupSummary(const AIToolCleanupGroup& group,
                                       std::optional<AIConversationAge> age,
                                       Localizer& localizer = Localizer::shared());

}  // namespace corvane::AIToolCleanupRowText
