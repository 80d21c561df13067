/*
 * Filters a flickering condition in both directions: `active` picks which of the two start times
 * is counting, and a contrary sample clears that count.
 */
#include <MonitorKit/History/SustainedCondition.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>

namespace corvane {
namespace {

// A difference that cannot be compared counts as too short.
bool hasLasted(Clock::WallTime start, Clock::WallTime time) {
  return secondsBetween(start, time) >= static_cast<double>(SustainedCondition::hold.count());
}

}  // namespace

std::optional<bool> SustainedCondition::consume(std::optional<bool> holds, Clock::WallTime time) {
  if (!holds) {
    since.reset();
    recoverySince.reset();
    return std::nullopt;
  }
  if (!active) {
    if (!*holds) {
      since.reset();
      return std::nullopt;
    }
    if (!since) {
      // Only the first holding sample sets the start: samples at 0, 10 and 20 s trip at 20.
      since = time;
    }
    if (hasLasted(*since, time)) {
      active = true;
      recoverySince.reset();
      return true;
    }
    return std::nullopt;
  }
  if (*holds) {
    recoverySince.reset();
    return std::nullopt;
  }
  if (!recoverySince) {
    recoverySince = time;
  }
  if (hasLasted(*recoverySince, time)) {
    active = false;
    // Left in place, the old start would trip the rule again at the next holding sample.
    since.reset();
    return false;
  }
  return std::nullopt;
}

}  // namespace corvane
