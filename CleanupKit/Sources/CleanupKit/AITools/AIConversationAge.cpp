/*
 * Turns an age preset into a day count and decides with it whether a conversation is old enough to
 * list. The function includes settles dontList and all first, since days has no number for them.
 */
#include <chrono>

#include <CleanupKit/AITools/AIConversationAge.hpp>
#include <CleanupKit/Model/CleanupReusePolicy.hpp>

namespace corvane {

std::optional<int> days(AIConversationAge age) {
  switch (age) {
    case AIConversationAge::days30:
      return 30;
    case AIConversationAge::days90:
      return 90;
    case AIConversationAge::days180:
      return 180;
    case AIConversationAge::days365:
      return 365;
    case AIConversationAge::dontList:
    case AIConversationAge::all:
      return std::nullopt;
  }
  return std::nullopt;
}

bool includes(AIConversationAge age, std::optional<Clock::WallTime> lastActivity,
              Clock::WallTime now) {
  if (age == AIConversationAge::dontList) {
    return false;
  }
  if (age == AIConversationAge::all) {
    return true;
  }
  const std::optional<int> threshold = days(age);
  if (!lastActivity || !threshold || *lastActivity <= CleanupReusePolicy::distantPast ||
      *lastActivity > now) {
    return false;
  }
  // For days30 the cutoff lies 30 * 86,400 = 2,592,000 seconds before now; a conversation exactly
  // that old is not listed yet.
  constexpr std::chrono::seconds secondsPerDay(86'400);
  // Subtracting from `now` keeps a date far in the past from overflowing the difference.
  return *lastActivity < now - secondsPerDay * *threshold;
}

}  // namespace corvane
