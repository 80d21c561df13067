/*
 * Translates history frames, events, action records and the whole archive to and from JSON. The
 * conversions nest: the archive's lists hold events and actions, whose own lists hold frames, and
 * nlohmann picks the matching function for each element. Dates travel as seconds since a reference
 * date, IDs and enumerations as text. Reading reports bad input by throwing, while
 * encodeHistoryArchive checks the finished tree for non-finite numbers before writing it and
 * returns exceptions from the JSON library as errors.
 */
#include <cmath>
#include <optional>
#include <string>

#include <MonitorKit/History/Detail/MonitorHistoryJson.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>

namespace corvane {
namespace {

using json = nlohmann::json;

// 302 is nlohmann's own number for a value of the wrong type, so failures found here are caught
// and reported in the same way as the library's.
[[noreturn]] void fail(const json& where, const std::string& message) {
  throw json::type_error::create(302, message, &where);
}

double dateNumber(Clock::WallTime date) {
  return secondsSinceReferenceDate(date);
}

// The key serves only the error message; the value has already been read, which lets the sampledAt
// entries share this check with single dates.
Clock::WallTime dateFrom(const json& where, const char* key, double seconds) {
  const std::optional<Clock::WallTime> date = dateFromReferenceSeconds(seconds);
  if (!date) {
    fail(where, std::string(key) + " must be a finite date");
  }
  return *date;
}

Clock::WallTime dateAt(const json& object, const char* key) {
  return dateFrom(object, key, numberAt(object, key));
}

// Only a value that presentValue does not find becomes an empty optional. One that is there but
// does not convert to T still throws, so damaged data is not mistaken for missing data.
template <typename T>
std::optional<T> optionalAt(const json& object, const char* key) {
  const json* value = presentValue(object, key);
  return value == nullptr ? std::nullopt : std::optional<T>(value->get<T>());
}

std::optional<double> optionalNumberAt(const json& object, const char* key) {
  return presentValue(object, key) == nullptr ? std::nullopt : std::optional(numberAt(object, key));
}

std::optional<Clock::WallTime> optionalDateAt(const json& object, const char* key) {
  return presentValue(object, key) == nullptr ? std::nullopt : std::optional(dateAt(object, key));
}

UUID uuidAt(const json& object, const char* key) {
  const std::optional<UUID> id = UUID::fromString(textAt(object, key));
  if (!id) {
    fail(object, std::string(key) + " must be a UUID");
  }
  return *id;
}

// A text that matches no case is an error, not a default, so a record with an unknown kind, state
// or outcome fails as a whole.
template <RawRepresentable E>
E caseAt(const json& object, const char* key) {
  const std::optional<E> value = fromRaw<E>(textAt(object, key));
  if (!value) {
    fail(object, std::string(key) + " holds an unknown text");
  }
  return *value;
}

// An empty optional leaves its key out instead of writing null.
template <typename T>
void putOptional(json& object, const char* key, const std::optional<T>& value) {
  if (value) {
    object[key] = *value;
  }
}

// JSON has no form for NaN or the infinities; nlohmann would write null, which no reader takes
// for the number it stood for.
void requireFiniteNumbers(const json& value) {
  // Integers cannot be infinite or NaN, so only floating-point values need the test.
  if (value.is_number_float() && !std::isfinite(value.get<double>())) {
    fail(value, "a number is not finite");
  }
  // Looping over a JSON object visits its values, so this descends through objects and arrays
  // alike; scalars end the recursion.
  if (value.is_structured()) {
    for (const json& element : value) {
      requireFiniteNumbers(element);
    }
  }
}

}  // namespace

void to_json(json& object, const MonitorHistoryFrame& frame) {
  // Starting from an explicit object makes an empty map come out as {}; a default json value would
  // be null, which from_json rejects here.
  json sampledAt = json::object();
  for (const auto& [key, date] : frame.sampledAt) {
    sampledAt[key] = dateNumber(date);
  }
  object = json{
      {"time", dateNumber(frame.time)},       {"topCPU", frame.topCPU},   {"topRAM", frame.topRAM},
      {"diskProcesses", frame.diskProcesses}, {"sensors", frame.sensors}, {"gpu", frame.gpu},
      {"sampledAt", std::move(sampledAt)},    {"gap", frame.gap}};
  // These five may be missing from a frame and are added only when set; the keys above are written
  // in every case, even for empty lists.
  putOptional(object, "cpu", frame.cpu);
  putOptional(object, "memoryPressure", frame.memoryPressure);
  putOptional(object, "swapUsed", frame.swapUsed);
  putOptional(object, "swapRate", frame.swapRate);
  putOptional(object, "disk", frame.disk);
}

void from_json(const json& object, MonitorHistoryFrame& frame) {
  requireObject(object);
  // Decoding fills a local frame that is moved out at the very end, so an exception halfway leaves
  // the caller's frame as it was.
  MonitorHistoryFrame decoded;
  decoded.time = dateAt(object, "time");
  decoded.cpu = optionalNumberAt(object, "cpu");
  decoded.memoryPressure = optionalAt<MemoryPressure>(object, "memoryPressure");
  decoded.swapUsed = optionalNumberAt(object, "swapUsed");
  decoded.swapRate = optionalAt<IORate>(object, "swapRate");
  decoded.disk = optionalAt<IORate>(object, "disk");
  decoded.topCPU = listAt<TopProcess>(object, "topCPU");
  decoded.topRAM = listAt<TopProcess>(object, "topRAM");
  decoded.diskProcesses = listAt<ProcessDiskActivity>(object, "diskProcesses");
  decoded.sensors = listAt<SensorReading>(object, "sensors");
  decoded.gpu = listAt<GPUInfo>(object, "gpu");
  // at() throws when the key is missing, so a frame without sampledAt is refused, while one with
  // an empty object is accepted.
  const json& sampledAt = object.at("sampledAt");
  requireObject(sampledAt);
  for (const auto& [key, value] : sampledAt.items()) {
    // Checking here lets the message name the offending entry instead of just the surrounding key.
    if (!value.is_number()) {
      fail(sampledAt, key + " must be a date");
    }
    decoded.sampledAt.emplace(key, dateFrom(sampledAt, "sampledAt", value.get<double>()));
  }
  decoded.gap = booleanAt(object, "gap");
  frame = std::move(decoded);
}

void to_json(json& object, const MonitorHistoryEvent& event) {
  object = json{{"id", event.id.uuidString()},
                {"kind", rawValue(event.kind)},
                {"time", dateNumber(event.time)},
                {"state", rawValue(event.state)},
                {"frames", event.frames}};
  // The date must become a number first, so putOptional cannot be used; an event without an end
  // has no such key, which optionalDateAt reads back as empty.
  if (event.endedAt) {
    object["endedAt"] = dateNumber(*event.endedAt);
  }
}

void from_json(const json& object, MonitorHistoryEvent& event) {
  requireObject(object);
  // The new event is complete before it is assigned, so a throw from any field leaves the old one
  // unchanged. The records below are decoded in the same way.
  event = MonitorHistoryEvent{.id = uuidAt(object, "id"),
                              .kind = caseAt<MonitorHistoryEvent::Kind>(object, "kind"),
                              .time = dateAt(object, "time"),
                              .state = caseAt<MonitorHistoryEvent::State>(object, "state"),
                              .endedAt = optionalDateAt(object, "endedAt"),
                              .frames = listAt<MonitorHistoryFrame>(object, "frames")};
}

void to_json(json& object, const MonitorActionRecord& action) {
  object = json{{"id", action.id.uuidString()},
                {"eventID", action.eventID.uuidString()},
                {"target", action.target},
                {"time", dateNumber(action.time)},
                {"outcome", rawValue(action.outcome)},
                {"wasAlreadyRecovered", action.wasAlreadyRecovered},
                {"before", action.before},
                {"after", action.after}};
}

void from_json(const json& object, MonitorActionRecord& action) {
  requireObject(object);
  // The target has no helper of its own: at() throws when it is missing, and the identity's
  // conversion judges its content.
  action = MonitorActionRecord{.id = uuidAt(object, "id"),
                               .eventID = uuidAt(object, "eventID"),
                               .target = object.at("target").get<MonitoredProcessIdentity>(),
                               .time = dateAt(object, "time"),
                               .outcome = caseAt<MonitorActionRecord::Outcome>(object, "outcome"),
                               .wasAlreadyRecovered = booleanAt(object, "wasAlreadyRecovered"),
                               .before = listAt<MonitorHistoryFrame>(object, "before"),
                               .after = listAt<MonitorHistoryFrame>(object, "after")};
}

void to_json(json& object, const MonitorHistoryArchive& archive) {
  object = json{{"version", archive.version},
                {"recent", archive.recent},
                {"minuteSamples", archive.minuteSamples},
                {"events", archive.events},
                {"actions", archive.actions},
                {"retentionHours", archive.retentionHours}};
}

void from_json(const json& object, MonitorHistoryArchive& archive) {
  requireObject(object);
  // One bad element in any list makes the whole archive fail; nothing is skipped. The version is
  // decoded but not compared with a supported one here, so that decision rests with the caller.
  archive =
      MonitorHistoryArchive{.version = integerAt<int>(object, "version"),
                            .recent = listAt<MonitorHistoryFrame>(object, "recent"),
                            .minuteSamples = listAt<MonitorHistoryFrame>(object, "minuteSamples"),
                            .events = listAt<MonitorHistoryEvent>(object, "events"),
                            .actions = listAt<MonitorActionRecord>(object, "actions"),
                            .retentionHours = integerAt<int>(object, "retentionHours")};
}

namespace Detail {

Result<std::string> encodeHistoryArchive(const MonitorHistoryArchive& archive) {
  try {
    // This assignment runs the nested to_json functions and keeps NaN and infinities as numbers in
    // the tree, so they can still be found before dump turns them into null.
    const json object = archive;
    requireFiniteNumbers(object);
    return object.dump(-1, ' ', false, json::error_handler_t::replace);
  } catch (const json::exception& error) {
    // The library's error number is kept as the code, so a non-finite number arrives as 302 from
    // fail().
    return Unexpected(PlatformError{std::string(jsonErrorDomain), error.id, error.what(), nullptr});
  }
}

}  // namespace Detail
}  // namespace corvane
