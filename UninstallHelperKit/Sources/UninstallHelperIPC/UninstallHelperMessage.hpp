// The calls the application sends over the helper's socket and the helper's replies, each one
// compact JSON object in one frame. A call names its operation in "op": "hello" (the greeting,
// with "challenge"), "authorize" (the administrator's approval of one request, with "request":
// the request's JSON) or "move" ("request" again, the same bytes, and "grant": the approval's 32
// bytes); bytes travel as Base64. A reply carries its values, or a failure "code" where the call
// has none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <PlatformKit/Expected.hpp>
#include <UninstallHelperIPC/UninstallHelperWireError.hpp>

namespace corvane::UninstallHelperMessage {

using Bytes = std::vector<std::uint8_t>;

struct HelloCall {
  std::string challenge;
  friend bool operator==(const HelloCall&, const HelloCall&) = default;
};

struct AuthorizeCall {
  Bytes request;  // the JSON of the UninstallRequest the approval is asked for
  friend bool operator==(const AuthorizeCall&, const AuthorizeCall&) = default;
};

struct MoveCall {
  Bytes request;  // the JSON of one UninstallRequest
  Bytes grant;    // the authorization's external form
  friend bool operator==(const MoveCall&, const MoveCall&) = default;
};

using Call = std::variant<HelloCall, AuthorizeCall, MoveCall>;

// The greeting's answer: the challenge echoed and the helper's identity; both empty when the
// greeting is refused.
struct HelloReply {
  std::string challenge;
  std::string identity;
  friend bool operator==(const HelloReply&, const HelloReply&) = default;
};

// The authorization's answer: the grant, or the code of why there is none.
struct AuthorizeReply {
  std::optional<Bytes> grant;
  std::optional<std::string> code;
  friend bool operator==(const AuthorizeReply&, const AuthorizeReply&) = default;
};

// The move's answer: the JSON of one UninstallResult, or the code of why there is none. Both are
// read as they come; which combinations make sense is for the caller to judge.
struct MoveReply {
  std::optional<Bytes> result;
  std::optional<std::string> code;
  friend bool operator==(const MoveReply&, const MoveReply&) = default;
};

template <typename T>
using WireExpected = Expected<T, UninstallHelperWireError>;

// Each message as the JSON body of its frame; "malformed" when a text is not valid UTF-8.
[[nodiscard]] WireExpected<std::string> encode(const Call& call);
[[nodiscard]] WireExpected<std::string> encode(const HelloReply& reply);
[[nodiscard]] WireExpected<std::string> encode(const AuthorizeReply& reply);
[[nodiscard]] WireExpected<std::string> encode(const MoveReply& reply);

// Each message from a frame's body. Unknown keys are ignored; a body that is not one JSON object,
// misses a required key, has a value of the wrong type or Base64 that does not decode is
// "malformed", and a call naming another operation "unknownOperation".
[[nodiscard]] WireExpected<Call> decodeCall(std::string_view body);
[[nodiscard]] WireExpected<HelloReply> decodeHelloReply(std::string_view body);
[[nodiscard]] WireExpected<AuthorizeReply> decodeAuthorizeReply(std::string_view body);
[[nodiscard]] WireExpected<MoveReply> decodeMoveReply(std::string_view body);

}  // namespace corvane::UninstallHelperMessage
