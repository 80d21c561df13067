// What a peer of the helper's socket sends is outside bytes to both ends: mutated frames, calls,
// replies and records are read whole or refused, and whatever is read writes back the same.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/SeededFuzzing.hpp>
#include <UninstallHelperCore/UninstallRequest.hpp>
#include <UninstallHelperCore/UninstallResult.hpp>
#include <UninstallHelperIPC/UninstallHelperFrame.hpp>
#include <UninstallHelperIPC/UninstallHelperMessage.hpp>

namespace corvane {
namespace {

namespace Message = UninstallHelperMessage;
using namespace std::chrono_literals;

// Both requestJson and resultJson read this one object, so the result in the corpus carries the
// same request ID and source path as the request, whatever ID UUID() gives this run.
const UninstallRequest request{UUID(), "/Applications/Viewer.app",
                               UninstallFileIdentity{2049, 131, 16384, 0},
                               UninstallFileIdentity{2049, 2, 16384, 0}};

std::string requestJson() {
  return request.encodeJson().value();
}

// The reason, recovery path and error number are all filled in, so the mutations have those fields
// to work on as well as the disposition and the ID.
std::string resultJson() {
  UninstallResult result;
  result.disposition = UninstallResult::Disposition::retainedStaging;
  result.requestID = request.requestID;
  result.reason = "helper_recovery_failed";
  result.sourcePath = request.sourcePath;
  result.recoveryPath = "/var/lib/zir.oruziru.rod.uninstall-helper/staging/x/Viewer.app";
  result.errorNumber = 5;
  return result.encodeJson().value();
}

Message::Bytes bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

// Valid bodies for the three calls and for their replies, with the move reply once as a result and
// once as a code. value() makes a body that no longer encodes fail here, before any fuzzing
// begins.
std::vector<std::string> messages() {
  return {
      Message::encode(Message::HelloCall{"6F9619FF-8B86-D011-B42D-00C04FC964FF"}).value(),
      Message::encode(Message::AuthorizeCall{bytesOf(requestJson())}).value(),
      Message::encode(Message::MoveCall{bytesOf(requestJson()), Message::Bytes(32, 0xA5)}).value(),
      Message::encode(Message::HelloReply{"x", "zir.oruziru.rod.uninstall-helper:v2"}).value(),
      Message::encode(Message::AuthorizeReply{Message::Bytes(32, 7), std::nullopt}).value(),
      Message::encode(Message::MoveReply{bytesOf(resultJson()), std::nullopt}).value(),
      Message::encode(Message::MoveReply{std::nullopt, "uninstall_helper_request_invalid"}).value(),
  };
}

TEST(HelperWireFuzzTests, MutatedFramesAreReadWholeOrRefused) {
  std::vector<std::string> corpus;
  for (const std::string& body : messages()) {
    corpus.push_back(UninstallHelperFrame::encode(body).value());
  }
  // The largest payload encode accepts: 65536 bytes, 65540 with the length in front. It is not
  // valid JSON, which framing does not mind.
  corpus.push_back(UninstallHelperFrame::encode(std::string(65536, '{')).value());
  testing::fuzz(corpus, [](std::string_view input) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const UniqueFd reader(ends[0]);
    const UniqueFd writer(ends[1]);
    // What does not fit the socket's buffer is simply not sent: the frame ends short.
    const ssize_t sent =
        ::send(writer.get(), input.data(), input.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(writer.get(), SHUT_WR);
    // The writing side is already shut, so a frame cut short meets end of file at once. The two
    // seconds would run out only if read went on waiting for bytes that cannot come, and the check
    // below refuses that.
    const auto frame =
        UninstallHelperFrame::read(reader.get(), std::chrono::steady_clock::now() + 2s);
    if (!frame) {
      EXPECT_NE(frame.error().fault, UninstallHelperWireError::Fault::timedOut);
      return;
    }
    // Only what was sent can be compared, as bytes beyond a full socket buffer never reached the
    // reader. A frame was read, so at least its header went out and the count is positive here.
    const std::string_view delivered = input.substr(0, static_cast<std::size_t>(sent));
    // Four length bytes come before the payload. More may follow it, since a mutation can leave
    // bytes behind the frame, hence no test for equality. It must hold before the substr below is
    // meaningful.
    ASSERT_GE(delivered.size(), 4 + frame->size());
    EXPECT_GE(frame->size(), 1U);
    EXPECT_LE(frame->size(), UninstallHelperFrame::maximumPayloadBytes);
    EXPECT_EQ(delivered.substr(4, frame->size()), *frame);
  });
}

TEST(HelperWireFuzzTests, MutatedCallsRepliesAndRecordsDecodeToWhatTheyEncodeOrAreRefused) {
  std::vector<std::string> corpus = messages();
  corpus.push_back(requestJson());
  corpus.push_back(resultJson());
  // Decoded, written again and decoded once more, a value comes back unchanged.
  const auto roundTrips = [](const auto& decoded, const auto& decode, const auto& encode) {
    // A refusal is a good outcome for mutated input; only what was accepted has more to prove.
    if (!decoded) {
      return;
    }
    const auto written = encode(*decoded);
    ASSERT_TRUE(written);
    const auto again = decode(*written);
    ASSERT_TRUE(again);
    // Values are compared, not texts: an accepted input may hold unknown keys, which the rewritten
    // text does not keep.
    EXPECT_TRUE(*again == *decoded);
  };
  // Each input goes through all six decoders, whatever kind of message it grew from, so a mutated
  // reply is also tried as a call and as a record.
  testing::fuzz(corpus, [&](std::string_view input) {
    const auto encodeMessage = [](const auto& value) { return Message::encode(value); };
    roundTrips(Message::decodeCall(input), Message::decodeCall,
               [](const Message::Call& call) { return Message::encode(call); });
    roundTrips(Message::decodeHelloReply(input), Message::decodeHelloReply, encodeMessage);
    roundTrips(Message::decodeAuthorizeReply(input), Message::decodeAuthorizeReply, encodeMessage);
    roundTrips(Message::decodeMoveReply(input), Message::decodeMoveReply, encodeMessage);
    roundTrips(UninstallRequest::decodeJson(input), UninstallRequest::decodeJson,
               [](const UninstallRequest& value) { return value.encodeJson(); });
    roundTrips(UninstallResult::decodeJson(input), UninstallResult::decodeJson,
               [](const UninstallResult& value) { return value.encodeJson(); });
  });
}

}  // namespace
}  // namespace corvane
