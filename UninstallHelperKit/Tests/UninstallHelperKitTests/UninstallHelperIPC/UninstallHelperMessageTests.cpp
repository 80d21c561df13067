/*
 * Checks the JSON bodies of the calls and replies in both directions. Values are encoded and
 * decoded back, exact texts fix the format on the wire, and hand-written bodies show what a
 * decoder refuses. Decoding checks shape and types only; whether a request, grant or code makes
 * sense is not judged here. A refused call is either malformed or names an unknown operation, and
 * the tests keep the two apart.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <UninstallHelperIPC/UninstallHelperMessage.hpp>

namespace corvane {
namespace {

namespace Message = UninstallHelperMessage;
using Fault = UninstallHelperWireError::Fault;

const Message::Bytes grant(32, 0xA5);
const Message::Bytes requestBytes{'{', '"', 'x', '"', ':', '1', '}'};

TEST(UninstallHelperMessageTests, CallsAndRepliesReadBackAsWritten) {
  // The vector holds Message::Call, so each call is encoded and compared as the general type that
  // decodeCall returns.
  for (const Message::Call& call : std::vector<Message::Call>{
           Message::HelloCall{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
           Message::AuthorizeCall{requestBytes},
           Message::MoveCall{requestBytes, grant},
       }) {
    const std::string body = Message::encode(call).value();
    const auto decoded = Message::decodeCall(body);
    ASSERT_TRUE(decoded.hasValue()) << body;
    EXPECT_EQ(*decoded, call) << body;
  }
  const Message::HelloReply hello{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                                  "zir.oruziru.rod.uninstall-helper:v2"};
  EXPECT_EQ(Message::decodeHelloReply(Message::encode(hello).value()).value(), hello);
  // A reply with both a result and a code, or with neither, reads back too. The decoder does not
  // insist on exactly one, so whoever uses the reply has to handle all four combinations.
  for (const Message::MoveReply& reply : std::vector<Message::MoveReply>{
           {requestBytes, std::nullopt},
           {std::nullopt, "uninstall_helper_request_invalid"},
           {requestBytes, "uninstall_helper_request_invalid"},
           {std::nullopt, std::nullopt},
       }) {
    EXPECT_EQ(Message::decodeMoveReply(Message::encode(reply).value()).value(), reply);
  }
  const Message::AuthorizeReply granted{grant, std::nullopt};
  EXPECT_EQ(Message::decodeAuthorizeReply(Message::encode(granted).value()).value(), granted);
}

TEST(UninstallHelperMessageTests, BytesTravelAsBase64AndTheOperationAsOp) {
  // Three bytes fill four base64 characters, so "abc" is YWJj without padding. The single byte
  // 0xFF splits into 111111, which is '/', and 11 padded to 110000, which is 'w', then two '='.
  // The '/' shows the standard alphabet and not the URL one. Comparing whole texts fixes the order
  // of the keys as well.
  EXPECT_EQ(Message::encode(Message::MoveCall{{'a', 'b', 'c'}, {0xFF}}).value(),
            R"({"op":"move","request":"YWJj","grant":"/w=="})");
  EXPECT_EQ(Message::encode(Message::AuthorizeCall{{'a', 'b', 'c'}}).value(),
            R"({"op":"authorize","request":"YWJj"})");
  // The absent result is left out of the text, not written as null.
  EXPECT_EQ(
      Message::encode(Message::MoveReply{std::nullopt, "uninstall_helper_unavailable"}).value(),
      R"({"code":"uninstall_helper_unavailable"})");
}

TEST(UninstallHelperMessageTests, ACallOfAnotherShapeEndsTheConnection) {
  struct Case {
    std::string body;
    Fault fault;
  };
  // An operation is unknown only when op is a string that matches none, and case counts, so
  // "HELLO" is unknown. A missing op or a number is malformed, as are missing or wrongly typed
  // fields, text that is not base64, and anything after the closing brace.
  for (const auto& [body, fault] : std::vector<Case>{
           {R"({"op":"delete","path":"/"})", Fault::unknownOperation},
           {R"({"op":"HELLO","challenge":"x"})", Fault::unknownOperation},
           {R"({"challenge":"x"})", Fault::malformed},
           {R"({"op":7})", Fault::malformed},
           {R"({"op":"hello"})", Fault::malformed},
           {R"({"op":"hello","challenge":42})", Fault::malformed},
           {R"({"op":"move","request":"YWJj"})", Fault::malformed},
           {R"({"op":"authorize"})", Fault::malformed},
           {R"({"op":"authorize","request":7})", Fault::malformed},
           {R"({"op":"move","request":"not base64!","grant":"/w=="})", Fault::malformed},
           {R"(["op","hello"])", Fault::malformed},
           {R"({"op":"hello","challenge":"x"} trailing)", Fault::malformed},
           {"", Fault::malformed},
       }) {
    const auto decoded = Message::decodeCall(body);
    ASSERT_FALSE(decoded.hasValue()) << body;
    EXPECT_EQ(decoded.error().fault, fault) << body;
  }
  // Keys the helper does not know are passed over.
  EXPECT_EQ(Message::decodeCall(R"({"challenge":"abc","op":"hello","extra":[1]})").value(),
            Message::Call(Message::HelloCall{"abc"}));
}

TEST(UninstallHelperMessageTests, RepliesWithAWrongTypeAreMalformedAndNullIsAbsent) {
  // For an optional field null means the same as leaving it out, so this reply equals one with
  // only a code.
  EXPECT_EQ(Message::decodeMoveReply(R"({"result":null,"code":"x"})").value(),
            (Message::MoveReply{std::nullopt, "x"}));
  // The last body has the right type, a string, but its text is not base64, so it is refused like
  // the wrong types.
  for (const std::string_view body :
       {R"({"result":5})", R"({"code":false})", R"({"result":"%%"})"}) {
    EXPECT_FALSE(Message::decodeMoveReply(body).hasValue()) << body;
  }
  // The identity is required, so null does not help: it counts as absent and the greeting's reply
  // is refused.
  for (const std::string_view body :
       {R"({"challenge":"x"})", R"({"challenge":"x","identity":null})"}) {
    EXPECT_FALSE(Message::decodeHelloReply(body).hasValue()) << body;
  }
  EXPECT_FALSE(Message::decodeAuthorizeReply(R"({"grant":["a"]})").hasValue());
}

TEST(UninstallHelperMessageTests, TextThatIsNotUtf8CannotBeWritten) {
  // The bytes 0xFF and 0xFE never occur in UTF-8. encode reports them as a fault and does not
  // replace them, so the peer cannot receive a challenge that differs from the one given.
  const auto encoded = Message::encode(Message::HelloCall{"\xFF\xFE"});
  ASSERT_FALSE(encoded.hasValue());
  EXPECT_EQ(encoded.error().fault, Fault::malformed);
}

}  // namespace
}  // namespace corvane
