/*
 * Tests the tracker that turns cumulative read and write counters into rates per second, and the
 * JSON form of such a rate. For each key the tracker keeps the last reading and rates the next one
 * against it, so the first reading of a key gives no rate. A reading that cannot be rated still
 * replaces the stored one, which lets the tracker recover on the following call.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <MonitorKit/Sampling/CounterRateTracker.hpp>

namespace corvane {
namespace {

TEST(CounterRateTrackerTests, RatesAgainstThePreviousReadingOfTheSameKey) {
  CounterRateTracker<std::string> tracker;
  EXPECT_EQ(tracker.rate("disk", 10'000, 20'000, 100), std::nullopt) << "first reading";
  EXPECT_EQ(tracker.rate("other", 0, 0, 103), std::nullopt);
  // The last "disk" reading is 5 s old, so 1,000 and 2,000 bytes more give 200 and 400. The
  // reading of "other" in between, at 103, must not shorten that gap.
  EXPECT_EQ(tracker.rate("disk", 11'000, 22'000, 105), (IORate{200, 400}));
  EXPECT_EQ(tracker.rate("disk", 11'000, 22'000, 106), (IORate{0, 0}))
      << "unchanged counters are a rate of zero, not a missing rate";
}

// The gap is in seconds from the first reading and may be zero or negative.
struct GapCase {
  std::string name;
  double gap;
  bool rated;
};

class CounterRateGapTests : public ::testing::TestWithParam<GapCase> {};

TEST_P(CounterRateGapTests, OnlyGapsAboveZeroAndUpToThirtySecondsAreRated) {
  CounterRateTracker<int> tracker;
  ASSERT_FALSE(tracker.rate(0, 100, 100, 50).has_value());
  const std::optional<IORate> rate = tracker.rate(0, 160, 100, 50 + GetParam().gap);
  EXPECT_EQ(rate.has_value(), GetParam().rated);
  if (rate) {
    EXPECT_DOUBLE_EQ(rate->read, 60 / GetParam().gap);
  }
  // The reading is recorded either way, so the next one second later is rated against it.
  EXPECT_EQ(tracker.rate(0, 170, 100, 51 + GetParam().gap), (IORate{10, 0}));
}

INSTANTIATE_TEST_SUITE_P(Gaps, CounterRateGapTests,
                         ::testing::Values(GapCase{"sameTime", 0, false},
                                           GapCase{"timeWentBack", -2, false},
                                           GapCase{"oneSecond", 1, true},
                                           GapCase{"exactlyThirty", 30, true},
                                           GapCase{"thirtyAndAHalf", 30.5, false}),
                         [](const auto& info) { return info.param.name; });

TEST(CounterRateTrackerTests, ACounterThatWentDownStartsANewBaseline) {
  CounterRateTracker<int> tracker;
  ASSERT_FALSE(tracker.rate(7, 5'000, 1'000, 10).has_value());
  // One falling counter voids the whole rate, even though the write counter rose. The lower
  // reading becomes the baseline, so 4,500 next is rated as 500 more.
  EXPECT_FALSE(tracker.rate(7, 4'000, 3'000, 12).has_value()) << "read went down";
  EXPECT_EQ(tracker.rate(7, 4'500, 3'000, 13), (IORate{500, 0}));
  EXPECT_FALSE(tracker.rate(7, 4'600, 2'000, 14).has_value()) << "write went down";
}

TEST(CounterRateTrackerTests, LargeCountersKeepTheirPrecision) {
  CounterRateTracker<int> tracker;
  // Near the top of 64 bits a double can only step in units of 2,048. The counters therefore have
  // to be subtracted as integers before they are converted, or differences of 4,000 and 8,000
  // would come out rounded.
  const std::uint64_t huge = UINT64_MAX - 10'000;
  ASSERT_FALSE(tracker.rate(1, huge, huge, 0).has_value());
  EXPECT_EQ(tracker.rate(1, huge + 4'000, huge + 8'000, 2), (IORate{2'000, 4'000}));
}

TEST(CounterRateTrackerTests, RetainForgetsKeysMissingFromThePass) {
  CounterRateTracker<std::uint64_t> tracker;
  ASSERT_FALSE(tracker.rate(1, 0, 0, 1).has_value());
  ASSERT_FALSE(tracker.rate(2, 0, 0, 1).has_value());
  // The set names the keys to keep. Without this call, keys that no longer occur would stay
  // stored.
  tracker.retain(std::set<std::uint64_t>{2});
  EXPECT_EQ(tracker.previous().size(), 1u);
  EXPECT_FALSE(tracker.rate(1, 10, 10, 2).has_value()) << "key 1 lost its baseline";
  EXPECT_EQ(tracker.rate(2, 10, 10, 2), (IORate{10, 10}));
}

struct JsonCase {
  std::string name;
  std::string text;
  // Absent means that decoding must fail with an error of the "json" domain.
  std::optional<IORate> decoded;
};

class IORateJsonTests : public ::testing::TestWithParam<JsonCase> {};

TEST_P(IORateJsonTests, DecodesOnlyObjectsWithBothNumbers) {
  const Result<IORate> rate = IORate::fromJSON(GetParam().text);
  ASSERT_EQ(rate.hasValue(), GetParam().decoded.has_value());
  if (rate) {
    EXPECT_EQ(*rate, *GetParam().decoded);
  } else {
    EXPECT_EQ(rate.error().domain, "json");
  }
}

// The members may come in any order and unknown ones are ignored, but both have to be real
// numbers: text, null and booleans are not converted.
INSTANTIATE_TEST_SUITE_P(
    Forms, IORateJsonTests,
    ::testing::Values(JsonCase{"both", R"({"read":1.5,"write":0})", IORate{1.5, 0}},
                      JsonCase{"extraKeysIgnored", R"({"write":2,"read":3,"x":true})",
                               IORate{3, 2}},
                      JsonCase{"readOnly", R"({"read":1.5})", std::nullopt},
                      JsonCase{"textNumber", R"({"read":"1","write":0})", std::nullopt},
                      JsonCase{"nullValue", R"({"read":null,"write":0})", std::nullopt},
                      JsonCase{"boolean", R"({"read":true,"write":0})", std::nullopt},
                      JsonCase{"notAnObject", R"([1,2])", std::nullopt},
                      JsonCase{"malformed", R"({"read":1,)", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(IORateJsonTests, RoundTripsThroughItsJsonForm) {
  // Both values are exact in binary, so the text and the decoded rate can be compared for
  // equality.
  const IORate rate{1234.25, 0.5};
  EXPECT_EQ(rate.jsonText(), R"({"read":1234.25,"write":0.5})");
  EXPECT_EQ(*IORate::fromJSON(rate.jsonText()), rate);
}

}  // namespace
}  // namespace corvane
