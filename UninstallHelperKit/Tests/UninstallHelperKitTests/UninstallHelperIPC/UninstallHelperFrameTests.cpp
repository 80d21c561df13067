/*
 * Checks how message bodies cross a socket as a four-byte length followed by that many bytes. Most
 * tests work on a connected pair, with one end writing through the frame functions or sending raw
 * bytes and the other reading under a deadline. Each way a frame can go wrong has its own fault,
 * and which one is reported depends on whether the peer has closed its end or merely gone quiet.
 */
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <PlatformKit/UniqueFd.hpp>
#include <UninstallHelperIPC/UninstallHelperFrame.hpp>
#include <UninstallHelperIPC/UninstallHelperMessage.hpp>

#include "SocketPair.hpp"

namespace corvane {
namespace {

using Fault = UninstallHelperWireError::Fault;
using namespace std::chrono_literals;

using testing::SocketPair;

// The deadline is a point in time, not a duration, so it starts running here and each read or
// write needs a new one.
UninstallHelperFrame::Deadline soon(std::chrono::milliseconds after = 2s) {
  return std::chrono::steady_clock::now() + after;
}

// Builds the length by hand, so wrong lengths can be sent that encode would refuse. 65537, for
// instance, becomes the bytes 0, 1, 0, 1.
std::string header(std::uint32_t length) {
  return {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
          static_cast<char>(length >> 8), static_cast<char>(length)};
}

// Sends raw bytes from the application's end, the way a broken or hostile peer would.
void sendRaw(const SocketPair& pair, const std::string& bytes) {
  ASSERT_EQ(::send(pair.application.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(bytes.size()));
}

// A call frame body of exactly `size` bytes: a greeting whose challenge pads it out.
std::string helloBodyOfSize(std::size_t size) {
  // Measures the greeting with an empty challenge, 29 bytes of JSON. Each 'A' then adds exactly
  // one, so 65536 needs 65507 of them. A size below the empty greeting's would make the
  // subtraction wrap around.
  const std::string empty =
      UninstallHelperMessage::encode(UninstallHelperMessage::HelloCall{}).value();
  return UninstallHelperMessage::encode(
             UninstallHelperMessage::HelloCall{std::string(size - empty.size(), 'A')})
      .value();
}

TEST(UninstallHelperFrameTests, FramesOfOneToSixtyFiveThousandFiveHundredThirtySixBytesCrossWhole) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{65535}, std::size_t{65536}}) {
    SocketPair pair;
    // One byte is too small for any greeting, so a lone brace is sent; framing does not parse the
    // body.
    const std::string body = size == 1 ? std::string("{") : helloBodyOfSize(size);
    ASSERT_EQ(body.size(), size);
    // A large frame does not fit the socket buffer, so the reader runs beside the writer.
    std::thread writer([&] {
      EXPECT_TRUE(UninstallHelperFrame::write(pair.application.get(), body, soon()).hasValue());
    });
    const auto received = UninstallHelperFrame::read(pair.helper.get(), soon());
    // Joined before any assertion: a failed ASSERT returns from the test, and destroying a thread
    // still joinable would terminate the process.
    writer.join();
    ASSERT_TRUE(received.hasValue()) << size;
    EXPECT_EQ(*received, body);
  }
}

TEST(UninstallHelperFrameTests, TheLengthIsFourBytesBigEndian) {
  const std::string frame = UninstallHelperFrame::encode(std::string(258, 'x')).value();
  // 258 is 0x0102, hence 0, 0, 1, 2. The explicit count is needed because the literal begins with
  // a zero byte, where a plain C string would end.
  EXPECT_EQ(frame.substr(0, 4), std::string("\x00\x00\x01\x02", 4));
  EXPECT_EQ(frame.size(), 262u);
}

TEST(UninstallHelperFrameTests, AFrameOfAnotherSizeIsRefusedBeforeItsBodyIsRead) {
  struct Case {
    std::string bytes;
    Fault fault;
  };
  // The first case announces 65537 bytes but sends 16, and is oversized, not truncated: the length
  // alone decides. Five bytes of a promised ten, or two of the header's four, are truncated. No
  // bytes at all is a closed connection.
  for (const auto& [bytes, fault] : std::vector<Case>{
           {header(65537) + std::string(16, 'A'), Fault::oversized},
           {header(0xFFFFFFFF), Fault::oversized},
           {header(0) + "{}", Fault::emptyFrame},
           {header(10) + "{\"op\"", Fault::truncated},
           {std::string("\x00\x00", 2), Fault::truncated},
           {"", Fault::closed},
       }) {
    SocketPair pair;
    sendRaw(pair, bytes);
    // Closing the sending end gives the reader an end of file; otherwise the short frames would
    // time out.
    pair.application.reset();
    const auto received = UninstallHelperFrame::read(pair.helper.get(), soon());
    ASSERT_FALSE(received.hasValue()) << bytes.size();
    EXPECT_EQ(received.error().fault, fault) << bytes.size();
  }
  EXPECT_EQ(UninstallHelperFrame::encode(std::string(65537, 'x')).error().fault, Fault::oversized);
  EXPECT_EQ(UninstallHelperFrame::encode("").error().fault, Fault::emptyFrame);
}

TEST(UninstallHelperFrameTests, ASilentPeerTimesOutAndAGonePeerFailsTheWrite) {
  SocketPair pair;
  // Five bytes are promised and one arrives while the sending end stays open, so the reader can
  // only wait until its deadline.
  sendRaw(pair, header(5) + "{");
  const auto started = std::chrono::steady_clock::now();
  const auto silent = UninstallHelperFrame::read(pair.helper.get(), soon(100ms));
  ASSERT_FALSE(silent.hasValue());
  EXPECT_EQ(silent.error().fault, Fault::timedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);

  pair.application.reset();
  // Writing to a closed peer raises SIGPIPE by default, which would end the test process; write
  // has to return the failure instead.
  const auto written = UninstallHelperFrame::write(pair.helper.get(), "{}", soon());
  ASSERT_FALSE(written.hasValue());
  EXPECT_EQ(written.error().fault, Fault::ioFailed);
  EXPECT_TRUE(written.error().errorNumber == EPIPE || written.error().errorNumber == ECONNRESET);
}

}  // namespace
}  // namespace corvane
