/*
 * Turns candidates and groups into the lines the cleanup page shows. Facts are looked up in a
 * candidate's metadata and read by one strict integer parser, which answers nullopt for malformed
 * text, so the callers decide what a missing number means. No state is kept between calls. Several
 * functions choose their text through early returns, so the order of those tests matters.
 */
#include "Views/AITools/AIToolCleanupRowText.hpp"

#include <algorithm>
#include <charconv>

#include "Views/AITools/AIToolCleanupCopy.hpp"

namespace corvane::AIToolCleanupRowText {
namespace {

// std::from_chars takes a minus but no plus, so the sign is cut off, the rest must be digits
// alone, and only a minus is put back. "+5" gives 5, while "", "+-5" and "5 MB" give nullopt.
template <typename Number>
std::optional<Number> parse(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // Parsed with its sign so that the most negative value fits.
  std::string digits = negative ? "-" + std::string(text) : std::string(text);
  Number value{};
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Overflow ends here too: as int64, "9223372036854775808" is one too large and gives nullopt,
  // not a clipped number.
  if (error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return value;
}

// Null means the key is absent, unlike an empty text. The pointer refers into the candidate's
// metadata and must not outlive it.
const std::string* fact(const AICleanupCandidate& candidate, const std::string& key) {
  const auto found = candidate.metadata.find(key);
  return found != candidate.metadata.end() ? &found->second : nullptr;
}

constexpr std::string_view separator = " \u00B7 ";

}  // namespace

std::optional<std::int64_t> signedNumber(std::string_view text) {
  return parse<std::int64_t>(text);
}

std::optional<std::uint64_t> unsignedNumber(std::string_view text) {
  // std::from_chars reads no minus for an unsigned type, so parse alone would refuse "-0". "-5"
  // has the magnitude 5 and gives nullopt.
  if (!text.empty() && text.front() == '-') {
    // "-0" is zero; any other negative value is out of range.
    const auto magnitude = parse<std::uint64_t>(text.substr(1));
    return magnitude && *magnitude == 0 ? magnitude : std::nullopt;
  }
  return parse<std::uint64_t>(text);
}

std::optional<std::int64_t> signedFact(const AICleanupCandidate& candidate,
                                       const std::string& key) {
  const std::string* value = fact(candidate, key);
  return value ? signedNumber(*value) : std::nullopt;
}

std::string sizeText(const AICleanupCandidate& candidate) {
  if (candidate.resources.empty()) {
    return "\u2014";
  }
  const std::string* complete = fact(candidate, "sizeComplete");
  const std::string size = AIToolCleanupCopy::bytes(static_cast<double>(candidate.bytes()));
  // Only the exact text "false" adds the sign; without the fact the size stands as complete.
  return complete && *complete == "false" ? "\u2265 " + size : size;
}

std::optional<std::uint64_t> fullModelBytes(const AICleanupCandidate& candidate) {
  if (candidate.kind != AIDataKind::model) {
    return std::nullopt;
  }
  const std::string* value = fact(candidate, "fullModelBytes");
  const std::optional<std::uint64_t> full = value ? unsignedNumber(*value) : std::nullopt;
  if (!full || candidate.bytes() >= *full) {
    return std::nullopt;
  }
  return full;
}

std::string modelLine(const AICleanupCandidate& candidate, Localizer& localizer) {
  const std::optional<std::int64_t> shared = signedFact(candidate, "sharedBlobCount");
  // The full size is only ever added to a shared count, so a model without one gets no line even
  // when fullModelBytes has a value.
  if (candidate.kind != AIDataKind::model || !shared || *shared < 1) {
    return {};
  }
  std::string line = localizer.formatCounted(textKey("aitools.shared_blobs"), *shared, {*shared});
  if (const std::optional<std::uint64_t> full = fullModelBytes(candidate)) {
    line += std::string(separator) +
            localizer.format(textKey("aitools.model_full_size"),
                             {AIToolCleanupCopy::bytes(static_cast<double>(*full))});
  }
  return line;
}

std::string worktreeDetails(const AICleanupCandidate& candidate, Localizer& localizer) {
  const std::string* status = fact(candidate, "gitStatus");
  if (!status || *status != "known") {
    return localizer.string(textKey("aitools.git_unknown"));
  }
  const auto count = [&candidate](const char* key) {
    return signedFact(candidate, key).value_or(0);
  };
  return localizer.format(
      textKey("aitools.git_status"),
      {count("trackedChanges"), count("untrackedFiles"), count("ignoredFiles")});
}

std::optional<AIDataSection> issueSection(std::string_view code) {
  std::string rest(code);
  constexpr std::string_view prefix = "ai_cleanup_";
  // Occurrences are cut wherever they stand, and the search resumes at the cut because the
  // remaining text has moved up to it: "ai_cleanup_ai_cleanup_worktree_x" is cut twice at 0 and
  // leaves "worktree_x".
  for (std::size_t at = rest.find(prefix); at != std::string::npos; at = rest.find(prefix, at)) {
    rest.erase(at, prefix.size());
  }
  if (rest.starts_with("model")) {
    return AIDataSection::models;
  }
  if (rest.starts_with("conversation_")) {
    return AIDataSection::conversations;
  }
  if (rest.starts_with("worktree_")) {
    return AIDataSection::worktrees;
  }
  return std::nullopt;
}

std::string groupSummary(const AIToolCleanupGroup& group, std::optional<AIConversationAge> age,
                         Localizer& localizer) {
  const auto count = [](const auto& list) { return static_cast<std::int64_t>(list.size()); };
  const auto bytes = [](std::uint64_t value) {
    return AIToolCleanupCopy::bytes(static_cast<double>(value));
  };
  if (group.kind == AIDataKind::tool) {
    return localizer.formatCounted(textKey("aitools.tools_shared"), count(group.all),
                                   {count(group.all)});
  }
  // One candidate with this reason is enough for the whole group to be summed up by its count
  // alone, without sizes.
  if (group.kind == AIDataKind::model &&
      std::ranges::any_of(group.all, [](const AICleanupCandidate& candidate) {
        return candidate.reason == "modelGraphIncomplete";
      })) {
    return localizer.formatCounted(textKey("aitools.models_unverified"), count(group.all),
                                   {count(group.all)});
  }
  if (group.kind == AIDataKind::conversation) {
    const std::string store =
        localizer.formatCounted(textKey("aitools.sessions_total"), count(group.all),
                                {count(group.all), bytes(group.totalBytes)});
    // This has to precede the test for an empty visible list, or such a group could be told as
    // having no matches. An age of nullopt does not equal dontList and goes on below.
    if (group.owner && age == AIConversationAge::dontList) {
      return store;
    }
    if (group.visible.empty()) {
      return store + std::string(separator) + localizer.string(textKey("aitools.no_matching"));
    }
    // Counts here cover the visible sessions: with 12 in all, 5 visible and 3 selectable, the line
    // gets 3, 5 and eligibleBytes.
    return localizer.format(
        textKey("aitools.group_summary"),
        {count(group.selectable()), count(group.visible), bytes(group.eligibleBytes)});
  }
  return localizer.format(textKey("aitools.group_summary"),
                          {count(group.selectable()), count(group.all), bytes(group.totalBytes)});
}

}  // namespace corvane::AIToolCleanupRowText
