/*
 * Pins down the JSON form of the history archive and the limits that pruning applies to it. A
 * hand-written golden text and an archive built in code describe the same content, so reading and
 * writing are checked against each other, and the tolerance and strictness tests start from that
 * text and change single members of it. The pruning tests work on archives in memory and compare
 * what is left with dates or with a copy taken beforehand.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <MonitorKit/History/MonitorHistoryArchive.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>

#include "HistoryFixtures.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::at;
using Kind = MonitorHistoryEvent::Kind;
using State = MonitorHistoryEvent::State;
using Outcome = MonitorActionRecord::Outcome;

// fromString gives an optional that is dereferenced unchecked here, so both texts must stay valid
// UUIDs. Fixed ids are needed because they also appear literally in the golden text.
const UUID eventID = *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const UUID actionID = *UUID::fromString("0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9");

// One archive that uses every record and every optional field once, and its file form.
MonitorHistoryArchive goldenArchive() {
  // Any change to this frame has to be repeated in goldenFull. The same frame is used in the
  // recent list and inside the event, so the golden text contains it twice.
  MonitorHistoryFrame full = testing::frame(5, 0.5, MemoryPressure::warning);
  full.swapUsed = 1024;
  full.swapRate = IORate{1, 2};
  full.disk = IORate{4096, 8192};
  full.topCPU = {TopProcess(42, "yes", 99.5)};
  full.sensors = {SensorReading{"TC0P", "CPU Proximity", 55.5, "°C", "CPU"}};
  // The empty `cores` has no key in the golden text, unlike the frame's own lists, which are
  // written even when empty.
  full.gpu = {GPUInfo{.vendor = "AMD", .model = "Radeon", .utilization = 0.25, .cores = {}}};
  // Fractions of a second must survive: 4.5 s after the start is written as 790000004.5, while the
  // whole second at 4 is written as 790000004.
  full.sampledAt = {{"cpu", at(4.5)}, {"ram", at(4)}};

  MonitorHistoryArchive archive;
  archive.recent = {testing::gapFrame(0), full};
  MonitorHistoryEvent incident = testing::event(0, Kind::cpu, State::recovered);
  incident.id = eventID;
  incident.endedAt = at(60.5);
  incident.frames = {full};
  archive.events = {incident};
  MonitorActionRecord quit = testing::action(30, Outcome::exited);
  quit.id = actionID;
  quit.eventID = eventID;
  quit.target.startSeconds = 1'700'000'000;
  quit.target.startMicroseconds = 5;
  archive.actions = {quit};
  return archive;
}

// Dates are plain numbers of seconds after the reference date, so historyStart itself is
// 790000000. Readings without a value have no key at all, but lists, the sampledAt map and the gap
// flag are always expected.
constexpr const char* goldenGap =
    R"({"time":790000000,"topCPU":[],"topRAM":[],"diskProcesses":[],"sensors":[],"gpu":[],)"
    R"("sampledAt":{},"gap":true})";
constexpr const char* goldenFull =
    R"({"time":790000005,"cpu":0.5,"memoryPressure":"warning","swapUsed":1024,)"
    R"("swapRate":{"read":1,"write":2},"disk":{"read":4096,"write":8192},)"
    R"("topCPU":[{"pid":42,"name":"yes","usage":99.5}],"topRAM":[],"diskProcesses":[],)"
    R"("sensors":[{"key":"TC0P","name":"CPU Proximity","value":55.5,"unit":"°C","group":"CPU"}],)"
    R"("gpu":[{"vendor":"AMD","model":"Radeon","utilization":0.25}],)"
    R"("sampledAt":{"cpu":790000004.5,"ram":790000004},"gap":false})";

// The version of 1 and the retention of 24 hours are not set in goldenArchive, so this text also
// fixes the defaults of a new archive.
std::string goldenText() {
  return std::string(R"({"version":1,"recent":[)") + goldenGap + "," + goldenFull +
         R"(],"minuteSamples":[],"events":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
         R"("kind":"cpu","time":790000000,"state":"recovered","endedAt":790000060.5,"frames":[)" +
         goldenFull +
         R"(]}],"actions":[{"id":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9",)"
         R"("eventID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","target":{"pid":42,)"
         R"("startSeconds":1700000000,"startMicroseconds":5,"executable":"/usr/bin/yes",)"
         R"("ownerName":"yes"},"time":790000030,"outcome":"exited","wasAlreadyRecovered":false,)"
         R"("before":[],"after":[]}],"retentionHours":24})";
}

TEST(MonitorHistoryArchiveTests, GoldenTextRoundTrips) {
  const Result<MonitorHistoryArchive> decoded = MonitorHistoryArchive::fromJSON(goldenText());
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(*decoded, goldenArchive());

  const Result<std::string> encoded = goldenArchive().jsonText();
  ASSERT_TRUE(encoded);
  // Both sides are parsed before comparing, so the order of keys and the spelling of numbers do
  // not matter, only the content. Compactness therefore needs its own check on the raw text.
  EXPECT_EQ(nlohmann::json::parse(*encoded), nlohmann::json::parse(goldenText()));
  EXPECT_EQ(encoded->find('\n'), std::string::npos) << "compact";
}

TEST(MonitorHistoryArchiveTests, TheDistantPastReadsBackExactly) {
  MonitorHistoryArchive archive;
  MonitorHistoryFrame frame = testing::frame(0);
  // A date this far from the reference date strains the conversion to a number of seconds and
  // back, where rounding or overflow would show up. It is tried both as the frame's time and
  // inside the sampledAt map, and the comparison is exact.
  frame.time = distantPast;
  frame.sampledAt = {{"cpu", distantPast}};
  archive.recent = {frame};
  const Result<MonitorHistoryArchive> decoded =
      MonitorHistoryArchive::fromJSON(archive.jsonText().value());
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(*decoded, archive);
}

TEST(MonitorHistoryArchiveTests, AGapFrameWritesNoOptionalKeys) {
  MonitorHistoryArchive archive;
  archive.recent = {testing::gapFrame(0)};
  const nlohmann::json written = nlohmann::json::parse(*archive.jsonText());
  EXPECT_EQ(written["recent"][0], nlohmann::json::parse(goldenGap));

  // An event that is still active has no end, and the key must be left out rather than written as
  // null.
  MonitorHistoryEvent active = testing::event(0);
  archive.events = {active};
  EXPECT_FALSE(nlohmann::json::parse(*archive.jsonText())["events"][0].contains("endedAt"));
}

TEST(MonitorHistoryArchiveTests, NullReadsAsNoValueAndUnknownMembersAreIgnored) {
  nlohmann::json text = nlohmann::json::parse(goldenText());
  // Index 1 is the full frame, the one in which all five of these optional readings have a value
  // to lose.
  for (const char* key : {"cpu", "memoryPressure", "swapUsed", "swapRate", "disk"}) {
    text["recent"][1][key] = nullptr;
  }
  text["events"][0]["endedAt"] = nullptr;
  text["events"][0]["note"] = "kept for a later version";
  text["recent"][1]["topCPU"][0]["identity"] = nullptr;
  // Unknown members are tried at the top level and inside an event, so the tolerance is not
  // limited to one kind of object.
  text["extra"] = {1, 2, 3};

  const Result<MonitorHistoryArchive> decoded = MonitorHistoryArchive::fromJSON(text.dump());
  ASSERT_TRUE(decoded) << decoded.error().message;
  const MonitorHistoryFrame& frame = decoded->recent[1];
  EXPECT_FALSE(frame.cpu || frame.memoryPressure || frame.swapUsed || frame.swapRate || frame.disk);
  EXPECT_EQ(decoded->events[0].endedAt, std::nullopt);
  // The nulls went into the recent list only. The event carries its own copy of the frame, which
  // must still decode with every reading in place.
  EXPECT_EQ(decoded->events[0].frames, goldenArchive().events[0].frames);
}

TEST(MonitorHistoryArchiveTests, ReadingIsStrict) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because none of the lambdas captures anything. Each one
    // must leave the text as valid JSON, so that the failure comes from the archive's reader and
    // not from the parser.
    void (*damage)(nlohmann::json&);
  };
  const Case cases[] = {
      {"unknown event state", [](nlohmann::json& j) { j["events"][0]["state"] = "paused"; }},
      {"unknown event kind", [](nlohmann::json& j) { j["events"][0]["kind"] = "disk"; }},
      {"unknown outcome", [](nlohmann::json& j) { j["actions"][0]["outcome"] = "done"; }},
      {"unknown pressure", [](nlohmann::json& j) { j["recent"][1]["memoryPressure"] = "high"; }},
      {"frame without sampledAt", [](nlohmann::json& j) { j["recent"][0].erase("sampledAt"); }},
      {"sampledAt holding text",
       [](nlohmann::json& j) { j["recent"][1]["sampledAt"]["cpu"] = "now"; }},
      {"gap as text", [](nlohmann::json& j) { j["recent"][0]["gap"] = "true"; }},
      {"gap as number", [](nlohmann::json& j) { j["recent"][0]["gap"] = 1; }},
      {"time as text", [](nlohmann::json& j) { j["recent"][0]["time"] = "790000000"; }},
      {"cpu as text", [](nlohmann::json& j) { j["recent"][1]["cpu"] = "0.5"; }},
      {"id not a UUID", [](nlohmann::json& j) { j["events"][0]["id"] = "E621E1F8"; }},
      {"event without frames", [](nlohmann::json& j) { j["events"][0].erase("frames"); }},
      {"action without target", [](nlohmann::json& j) { j["actions"][0].erase("target"); }},
      {"flag as number", [](nlohmann::json& j) { j["actions"][0]["wasAlreadyRecovered"] = 0; }},
      {"version as text", [](nlohmann::json& j) { j["version"] = "1"; }},
      {"no retention", [](nlohmann::json& j) { j.erase("retentionHours"); }},
      {"retention not whole", [](nlohmann::json& j) { j["retentionHours"] = 24.5; }},
      {"recent not a list", [](nlohmann::json& j) { j["recent"] = nlohmann::json::object(); }},
      {"archive not an object", [](nlohmann::json& j) { j = nlohmann::json::array(); }},
  };
  for (const Case& item : cases) {
    // Parsed anew for each case, so that exactly one damage is present and a failure can be put
    // down to it.
    nlohmann::json text = nlohmann::json::parse(goldenText());
    item.damage(text);
    const Result<MonitorHistoryArchive> decoded = MonitorHistoryArchive::fromJSON(text.dump());
    ASSERT_FALSE(decoded) << item.name;
    EXPECT_EQ(decoded.error().domain, "json") << item.name;
  }
  // Unlike the cases above, this is not JSON at all. It must come back as a failed result too, not
  // as an exception from the parser.
  EXPECT_FALSE(MonitorHistoryArchive::fromJSON("{\"version\":1,")) << "cut off";
}

TEST(MonitorHistoryArchiveTests, WritingRefusesNumbersJSONCannotHold) {
  const double infinity = std::numeric_limits<double>::infinity();
  // By default nlohmann's dump writes these values as null without complaint, so jsonText has to
  // detect them itself. The bad value sits deep inside a minute sample to show that nested rows
  // are covered.
  for (const double bad : {std::nan(""), infinity, -infinity}) {
    MonitorHistoryArchive archive;
    MonitorHistoryFrame frame = testing::frame(0);
    frame.topRAM = {TopProcess(7, "leaky", bad)};
    archive.minuteSamples = {frame};
    const Result<std::string> encoded = archive.jsonText();
    ASSERT_FALSE(encoded) << bad;
    EXPECT_EQ(encoded.error().domain, "json");
  }
}

TEST(MonitorHistoryArchiveTests, NamesThatAreNotUTF8AreWrittenWithAReplacement) {
  MonitorHistoryArchive archive;
  MonitorHistoryFrame frame = testing::frame(0);
  // The byte 0xFF can never occur in UTF-8, and nlohmann's dump throws on such text by default.
  // Here it is to be replaced by U+FFFD, whose three bytes are EF BF BD, so one odd process name
  // does not stop the whole archive from being written.
  frame.topCPU = {TopProcess(9, std::string("bad\xff", 4), 1)};
  archive.recent = {frame};
  const Result<std::string> encoded = archive.jsonText();
  ASSERT_TRUE(encoded);
  const Result<MonitorHistoryArchive> decoded = MonitorHistoryArchive::fromJSON(*encoded);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->recent[0].topCPU[0].name, "bad\xEF\xBF\xBD");
}

TEST(MonitorHistoryArchiveTests, PruningKeepsEachListInsideItsWindow) {
  // Far enough from historyStart that a frame or record left at its fixture time of 0 would be
  // more than a day old. Every record therefore gets its real time explicitly below.
  const Clock::WallTime now = at(100'000);
  const auto ago = [&](Clock::Duration age) { return now - age; };
  MonitorHistoryArchive archive;
  archive.retentionHours = 6;
  archive.recent = {testing::frame(0), testing::frame(0), testing::frame(0), testing::frame(0)};
  // The recent list has a fixed window of 600 seconds, whatever the retention is. Both ends are
  // inclusive: 600 s old and exactly now stay, while 601 s old and 1 s in the future go.
  archive.recent[0].time = ago(601s);
  archive.recent[1].time = ago(600s);
  archive.recent[2].time = now;
  archive.recent[3].time = now + 1s;
  archive.minuteSamples = {testing::frame(0), testing::frame(0)};
  // Minute samples follow retentionHours instead, here 6 hours, again with the exact edge kept.
  archive.minuteSamples[0].time = ago(6h + 1s);
  archive.minuteSamples[1].time = ago(6h);
  MonitorHistoryEvent old = testing::event(0, Kind::cpu, State::recovered);
  // Started 10 seconds outside the window but ended well inside it. It is dropped all the same,
  // because the end plays no part.
  old.time = ago(6h + 10s);
  old.endedAt = ago(5h);
  MonitorHistoryEvent edge = testing::event(0, Kind::manual, State::marked);
  edge.time = ago(6h);
  MonitorHistoryEvent future = testing::event(0);
  future.time = now + 1s;
  archive.events = {old, edge, future};
  MonitorActionRecord stale = testing::action(0);
  stale.time = ago(6h + 1s);
  MonitorActionRecord kept = testing::action(0);
  kept.time = ago(1h);
  archive.actions = {stale, kept};

  archive.prune(now);
  ASSERT_EQ(archive.recent.size(), 2u);
  EXPECT_EQ(archive.recent[0].time, ago(600s));
  EXPECT_EQ(archive.recent[1].time, now);
  ASSERT_EQ(archive.minuteSamples.size(), 1u);
  EXPECT_EQ(archive.minuteSamples[0].time, ago(6h));
  ASSERT_EQ(archive.events.size(), 1u) << "events count by their start time";
  EXPECT_EQ(archive.events[0].id, edge.id);
  ASSERT_EQ(archive.actions.size(), 1u);
  EXPECT_EQ(archive.actions[0].id, kept.id);
}

TEST(MonitorHistoryArchiveTests, PruningCapsEachListToItsNewestRecords) {
  const Clock::WallTime now = at(100'000);
  MonitorHistoryArchive archive;
  for (int index = 0; index < 130; ++index) {
    archive.recent.push_back(testing::frame(0));
    // The oldest frame is 4 * 129 = 516 s old, inside the 600 s window, so age removes nothing and
    // only the cap of 125 can act. It drops the first 130 - 125 = 5.
    archive.recent.back().time = now - std::chrono::seconds(4 * (129 - index));
  }
  for (int index = 0; index < 50; ++index) {
    archive.events.push_back(testing::event(0));
    // The oldest is 50 minutes old, well within the default retention, so the loss of the first
    // two records comes from the cap of 48 alone.
    archive.events.back().time = now - std::chrono::minutes(50 - index);
    archive.actions.push_back(testing::action(0));
    archive.actions.back().time = now - std::chrono::minutes(50 - index);
  }
  for (int index = 0; index < 4330; ++index) {
    archive.minuteSamples.push_back(testing::frame(0));
    // One second apart rather than a minute, which keeps all 4330 within about 72 minutes. The cap
    // of 4320 then removes exactly the first ten.
    archive.minuteSamples.back().time = now - std::chrono::seconds(4330 - index);
  }
  // A full copy, since prune changes the lists in place and the checks need the old positions.
  const MonitorHistoryArchive before = archive;

  archive.prune(now);
  ASSERT_EQ(archive.recent.size(), 125u);
  EXPECT_EQ(archive.recent.front(), before.recent[5]);
  ASSERT_EQ(archive.events.size(), 48u);
  EXPECT_EQ(archive.events.front().id, before.events[2].id);
  EXPECT_EQ(archive.events.back().id, before.events[49].id);
  ASSERT_EQ(archive.actions.size(), 48u);
  EXPECT_EQ(archive.actions.front().id, before.actions[2].id);
  ASSERT_EQ(archive.minuteSamples.size(), 4320u);
  EXPECT_EQ(archive.minuteSamples.front(), before.minuteSamples[10]);
}

}  // namespace
}  // namespace corvane
