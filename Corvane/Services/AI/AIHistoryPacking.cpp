/*
 * Shrinks a conversation to what a request may carry. packHistory drops system messages and folds
 * those before the recent ones into a running summary, then trimToBudget goes on folding the
 * oldest message while summary and messages together exceed the character budget. Both folding
 * steps pass the summary through capped, which keeps its newest end.
 */
#include <algorithm>

#include <PlatformKit/Text.hpp>

#include "Services/AI/AIClient.hpp"

namespace corvane::AIClient {
namespace {

constexpr std::size_t summaryCap = 3500;
constexpr std::size_t messagesNeverFolded = 4;

std::string summaryLine(const AIMessage& message, std::size_t textLimit) {
  return std::string(message.role == AIMessage::Role::user ? "用户" : "助手") + "：" +
         Text::characterPrefix(message.apiContent(), textLimit);
}

std::string capped(std::string summary) {
  // The cut falls at the front because later lines hold newer messages; a shortened summary counts
  // 3501 characters with its ellipsis.
  if (Text::characterCount(summary) <= summaryCap) {
    return summary;
  }
  return "…" + Text::characterSuffix(summary, summaryCap);
}

PackedHistory trimToBudget(std::vector<AIMessage> messages, std::int64_t budget,
                           std::optional<std::string> summary) {
  const auto sizeOf = [&] {
    std::int64_t size = summary ? static_cast<std::int64_t>(Text::characterCount(*summary)) : 0;
    for (const AIMessage& message : messages) {
      size += static_cast<std::int64_t>(Text::characterCount(message.apiContent()));
    }
    return size;
  };
  bool didCompress = summary && !summary->empty();
  // Stops at four messages even when still over budget. A message leaves on each pass, so the loop
  // ends although a summary line can be longer than a short message it replaces.
  while (sizeOf() > budget && messages.size() > messagesNeverFolded) {
    summary = capped(summary.value_or("") + "\n" + summaryLine(messages.front(), 160));
    messages.erase(messages.begin());
    didCompress = true;
  }
  return {std::move(summary), std::move(messages), didCompress};
}

}  // namespace

PackedHistory packHistory(const std::vector<AIMessage>& messages, std::int64_t keepRecentTurns,
                          std::int64_t charBudget,
                          const std::optional<std::string>& existingSummary) {
  std::vector<AIMessage> conversation;
  std::copy_if(messages.begin(), messages.end(), std::back_inserter(conversation),
               [](const AIMessage& message) { return message.role != AIMessage::Role::system; });
  // Values below 5, negative ones included, become 4 before the unsigned cast. With 12 and a
  // conversation of 20 messages, the first 8 are folded.
  const std::size_t keep =
      keepRecentTurns < 5 ? messagesNeverFolded : static_cast<std::size_t>(keepRecentTurns);
  if (conversation.size() <= keep) {
    return trimToBudget(std::move(conversation), charBudget, existingSummary);
  }
  const auto firstRecent = conversation.end() - static_cast<std::ptrdiff_t>(keep);
  std::string summary = existingSummary.value_or("");
  for (auto older = conversation.begin(); older != firstRecent; ++older) {
    summary += (summary.empty() ? "" : "\n") + summaryLine(*older, 220);
  }
  return trimToBudget(std::vector<AIMessage>(firstRecent, conversation.end()), charBudget,
                      capped(std::move(summary)));
}

}  // namespace corvane::AIClient
