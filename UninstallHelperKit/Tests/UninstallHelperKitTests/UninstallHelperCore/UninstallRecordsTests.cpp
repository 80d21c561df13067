/*
 * Checks that uninstall requests and results survive the trip to JSON and back, and that malformed
 * JSON is refused as a whole. The request tests start from one sample record, encode it, and
 * either compare the decoded copy with the original or change one member through a helper and
 * expect decoding to fail. The result tests build records or JSON text directly, since optional
 * fields, null and the range of the error number matter there. Encoding and decoding both return a
 * value that may be absent, so a failure is seen as a missing value.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <UninstallHelperCore/UninstallRequest.hpp>
#include <UninstallHelperCore/UninstallResult.hpp>

namespace corvane {
namespace {

using Disposition = UninstallResult::Disposition;

// Given in lower case here, while the first test expects the encoder to write it in upper case.
const UUID requestID = UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f").value();

UninstallRequest sampleRequest() {
  // The numbers sit at the edges of their fields: a negative device, the largest unsigned 64-bit
  // inode and the smallest signed 64-bit device. The largest inode would not survive a detour
  // through a double.
  return UninstallRequest{
      requestID, "/Applications/Viewer.app",
      UninstallFileIdentity{-2, std::numeric_limits<std::uint64_t>::max(), 16384, 501},
      UninstallFileIdentity{std::numeric_limits<std::int64_t>::min(), 2, 16384, 0}};
}

// The sample request's JSON with `member` of `object` ("" for the request itself) replaced.
std::string requestWith(const std::string& object, const std::string& member,
                        const nlohmann::json& value) {
  // Assigning through the index operator adds a member that is absent, so the same helper can
  // replace a field or introduce an unknown one.
  nlohmann::json request = nlohmann::json::parse(sampleRequest().encodeJson().value());
  (object.empty() ? request : request[object])[member] = value;
  // The JSON library keeps object members sorted by key, so the text may order them differently
  // from the encoder.
  return request.dump();
}

TEST(UninstallRecordsTests, ARequestReadsBackWithItsUpperCaseIdAndWholeIntegers) {
  const std::string json = sampleRequest().encodeJson().value();
  EXPECT_NE(json.find(R"("requestID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F")"), std::string::npos)
      << json;
  EXPECT_EQ(json.find('\n'), std::string::npos);
  EXPECT_EQ(UninstallRequest::decodeJson(json), sampleRequest());
  // Keys in any order, unknown ones ignored, a lower-case UUID accepted.
  EXPECT_EQ(UninstallRequest::decodeJson(requestWith("", "note", "ignored")), sampleRequest());
  EXPECT_EQ(UninstallRequest::decodeJson(
                requestWith("", "requestID", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f")),
            sampleRequest());
}

TEST(UninstallRecordsTests, ARequestWithAnyFieldOutOfItsWidthOrTypeIsInvalidAsAWhole) {
  struct Case {
    std::string object;
    std::string member;
    nlohmann::json value;
  };
  // Integer cases lie just outside their range: -1 for unsigned fields, 4294967296 (2^32) for a
  // 32-bit kind, and 9223372036854775808 (2^63) for a signed 64-bit device. The others have the
  // wrong type, such as the text "16384" for a number.
  for (const auto& [object, member, value] : std::vector<Case>{
           {"expectedItem", "inode", -1},
           {"expectedItem", "kind", 4294967296ULL},
           {"expectedItem", "owner", -1},
           {"expectedParent", "device", 9223372036854775808ULL},
           {"expectedParent", "device", 1.5},
           {"expectedParent", "kind", "16384"},
           {"expectedItem", "inode", nullptr},
           {"", "requestID", "not-a-uuid"},
           {"", "requestID", 1},
           {"", "sourcePath", nullptr},
           {"", "expectedParent", "{}"},
       }) {
    const std::string json = requestWith(object, member, value);
    EXPECT_FALSE(UninstallRequest::decodeJson(json).has_value()) << json;
  }
  nlohmann::json missing = nlohmann::json::parse(sampleRequest().encodeJson().value());
  // A required member that is absent is refused just like one that is null.
  missing["expectedItem"].erase("owner");
  EXPECT_FALSE(UninstallRequest::decodeJson(missing.dump()).has_value());
  // Valid JSON, but an array instead of an object.
  EXPECT_FALSE(UninstallRequest::decodeJson("[]").has_value());
}

TEST(UninstallRecordsTests, AResultLeavesOutAbsentFieldsButKeepsAnErrnoOfZero) {
  const UninstallResult bare{Disposition::moved, requestID, std::nullopt, "/Applications/A.app"};
  const nlohmann::json written = nlohmann::json::parse(bare.encodeJson().value());
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) {
    keys.push_back(key);
  }
  // Parsing sorts the keys, so this checks which fields were written, not their order in the text.
  EXPECT_EQ(keys, (std::vector<std::string>{"disposition", "requestID", "sourcePath"}));
  EXPECT_EQ(written["disposition"], "moved");

  UninstallResult zero = bare;
  // Zero is a present value and must not be confused with an empty optional; the field appears
  // under the key "errno".
  zero.errorNumber = 0;
  EXPECT_EQ(nlohmann::json::parse(zero.encodeJson().value())["errno"], 0);
}

TEST(UninstallRecordsTests, EveryDispositionAndOptionalFieldReadsBack) {
  for (const Disposition disposition : allCases<Disposition>()) {
    // Fills all nine fields, with a negative error number, so a field dropped on either side
    // breaks the comparison.
    const UninstallResult full{disposition,
                               requestID,
                               "helper_source_reappeared",
                               "/Applications/A.app",
                               "/home/a/.local/share/Trash/files/A.app",
                               "/var/lib/x/staging/ID/item",
                               "/var/lib/x/staging/ID/journal.json",
                               "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                               -17};
    EXPECT_EQ(UninstallResult::decodeJson(full.encodeJson().value()), full);
  }
}

TEST(UninstallRecordsTests, AResultIsInvalidWithAnUnknownDispositionOrAWideErrno) {
  const std::string base =
      R"("requestID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","sourcePath":"/A.app")";
  // An explicit null is accepted for an optional field, and -2147483648 is the lowest signed
  // 32-bit value.
  EXPECT_TRUE(UninstallResult::decodeJson("{\"disposition\":\"rejected\"," + base +
                                          ",\"reason\":null,\"errno\":-2147483648}")
                  .has_value());
  // Disposition names are case-sensitive, and 2147483648 is one more than a signed 32-bit number
  // can hold.
  for (const std::string& tail : {std::string(R"("disposition":"Moved")"),
                                  std::string(R"("disposition":"rejected","errno":2147483648)"),
                                  std::string(R"("disposition":"rejected","reason":3)"),
                                  std::string(R"("disposition":"rejected","errno":"2")")}) {
    const std::string json = "{" + tail + "," + base + "}";
    EXPECT_FALSE(UninstallResult::decodeJson(json).has_value()) << json;
  }
  EXPECT_FALSE(
      UninstallResult::decodeJson(R"({"disposition":"moved","sourcePath":"/A.app"})").has_value());
}

TEST(UninstallRecordsTests, APathThatIsNotUtf8CannotBeWritten) {
  UninstallRequest request = sampleRequest();
  // The byte FF never occurs in UTF-8, so the path has no JSON form.
  request.sourcePath = "/Applications/\xFF.app";
  EXPECT_FALSE(request.encodeJson().has_value());
}

}  // namespace
}  // namespace corvane
