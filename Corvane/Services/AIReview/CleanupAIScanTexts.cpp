// The review's texts that need no model: the rule-based narrative, the chat's summary, the test
// of a usable reply and the button that opens the cleanup page.
#include <algorithm>
#include <vector>

#include <PlatformKit/Text.hpp>
#include <PlatformKit/UUID.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Services/AIReview/CleanupAIScan.hpp"

namespace corvane::CleanupAIScan {
namespace {

// Upper bound on the categories the rule-based narrative lists; with six non-empty groups the two
// smallest go unmentioned, though the total still covers them.
constexpr std::size_t topCategories = 4;
// Counted in characters of the trimmed text: a reply of 11 is rejected, one of 12 goes on to the
// phrase checks.
constexpr std::size_t shortestUsefulReply = 12;

bool containsAnyIgnoringCase(std::string_view text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(), [text](std::string_view part) {
    return Text::localizedCaseInsensitiveContains(text, part);
  });
}

}  // namespace

bool isUselessAIText(std::string_view text) {
  const std::string trimmed = Text::trimmingWhitespaceAndNewlines(text);
  if (trimmed.empty() || Text::characterCount(trimmed) < shortestUsefulReply) {
    return true;
  }
  // These markers are searched for anywhere, so even a long reply that carries one of them is
  // rejected.
  if (trimmed.find("已思考完毕") != std::string::npos ||
      trimmed.find("见下方可展开") != std::string::npos) {
    return true;
  }
  // The empty-reply text is localized, so it is looked up on each call and tested beside the fixed
  // wordings.
  const std::string emptyModel = L10n::string("chat.empty_model");
  return containsAnyIgnoringCase(trimmed, {"No usable reply text", "没有可用", emptyModel});
}

std::string ruleBasedNarrative(const CleanupService& service) {
  const std::size_t count = service.allItems().size();
  if (count == 0) {
    return L10n::string("cleanup.chat.none");
  }
  const std::string total = Format::bytes(static_cast<double>(service.totalBytes()));
  std::vector<const CleanupCategoryGroup*> largest;
  // Groups of zero bytes are dropped before sorting so that they cannot take one of the few listed
  // places.
  for (const CleanupCategoryGroup& group : service.groups()) {
    if (group.totalBytes() != 0) {
      largest.push_back(&group);
    }
  }
  // Largest first, and groups of equal size keep the service's order. Sizes 5, 0, 9, 5, 2, 1
  // become 9, 5, 5, 2, 1 here and 9, 5, 5, 2 after the cut.
  std::stable_sort(largest.begin(), largest.end(),
                   [](const CleanupCategoryGroup* left, const CleanupCategoryGroup* right) {
                     return left->totalBytes() > right->totalBytes();
                   });
  // The minimum matters for short lists: resizing two entries to four would append null pointers,
  // which the loop below dereferences.
  largest.resize(std::min(largest.size(), topCategories));
  std::vector<std::string> lines;
  for (const CleanupCategoryGroup* group : largest) {
    // The title key is derived from the category's raw value, so a new category needs a matching
    // "cleanup.cat." string.
    const std::string titleKey = "cleanup.cat." + std::string(rawValue(group->category));
    lines.push_back(L10n::format(
        "cleanup.chat.top_line",
        {L10n::string(titleKey), Format::bytes(static_cast<double>(group->totalBytes()))}));
  }
  std::vector<std::string> parts{
      L10n::string("cleanup.chat.looked"),
      L10n::formatCounted("cleanup.chat.count_size", static_cast<std::int64_t>(count),
                          {static_cast<std::int64_t>(count), total})};
  // Items may exist while every group has zero bytes; the header is then left out, not shown above
  // nothing.
  if (!lines.empty()) {
    parts.push_back(L10n::string("cleanup.chat.top_header"));
    parts.push_back(Text::joined(lines, "\n"));
  }
  parts.push_back(L10n::string("cleanup.chat.cta"));
  return Text::joined(parts, "\n");
}

std::string chatSummary(const CleanupService& service) {
  const std::optional<std::string>& narrative = service.aiNarrative();
  const std::string trimmed =
      narrative ? Text::trimmingWhitespaceAndNewlines(*narrative) : std::string();
  if (trimmed.empty() || isUselessAIText(trimmed)) {
    return ruleBasedNarrative(service);
  }
  // The phrases cover both interface languages, because the narrative's language is not known
  // here. Any one of them, in any letter case, suppresses the footer.
  if (containsAnyIgnoringCase(
          trimmed, {"没删", "没有删", "打开清理", "什么都还没动", "nothing deleted", "not deleted",
                    "Open Cleanup", "haven't deleted"})) {
    return trimmed;
  }
  return trimmed + "\n\n" + L10n::string("cleanup.chat.footer");
}

TovikAction openCleanupPageAction(std::optional<std::string> metric) {
  TovikAction action;
  action.id = UUID().uuidString();
  action.kind = TovikAction::Kind::cleanup;
  action.title = L10n::string("cleanup.chat.open_title");
  action.detail = L10n::string("cleanup.chat.open_detail");
  action.metric = std::move(metric);
  return action;
}

}  // namespace corvane::CleanupAIScan
