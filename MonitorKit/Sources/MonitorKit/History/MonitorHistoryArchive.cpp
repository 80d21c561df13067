#include <algorithm>

#include <MonitorKit/History/Detail/MonitorHistoryJson.hpp>
#include <MonitorKit/History/MonitorHistoryArchive.hpp>

namespace corvane {
namespace {

// Keeps the records whose time lies in [from, to] and then the last `limit` of them.
template <typename Record, typename TimeOf>
void keepWithin(std::vector<Record>& records, Clock::WallTime from, Clock::WallTime to,
                std::size_t limit, TimeOf timeOf) {
  std::erase_if(records, [&](const Record& record) {
    const Clock::WallTime time = timeOf(record);
    return time < from || time > to;
  });
  if (records.size() > limit) {
    records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(limit));
  }
}

}  // namespace

void MonitorHistoryArchive::prune(Clock::WallTime now) {
  // Bounded so that no retention period, however odd, overflows the clock.
  const Clock::WallTime cutoff = now - std::chrono::hours(std::clamp(retentionHours, 0, 1'000'000));
  const auto timeOf = [](const auto& record) { return record.time; };
  keepWithin(recent, now - recentWindow, now, recentLimit, timeOf);
  keepWithin(minuteSamples, cutoff, now, minuteSampleLimit, timeOf);
  keepWithin(events, cutoff, now, eventLimit, timeOf);
  keepWithin(actions, cutoff, now, actionLimit, timeOf);
}

Result<std::string> MonitorHistoryArchive::jsonText() const {
  return Detail::encodeHistoryArchive(*this);
}

Result<MonitorHistoryArchive> MonitorHistoryArchive::fromJSON(std::string_view text) {
  return decodeJSON<MonitorHistoryArchive>(text);
}

}  // namespace corvane
