/*
 * Turns the helper's calls and replies into compact JSON text and back. Encoding builds an object
 * and passes it to one writer; decoding first requires an object, then takes the members through
 * helpers that check presence and type, so malformed input comes back as an error value. The
 * authorization's and the move's replies share one encoder and one decoder and differ only in the
 * key of their bytes. Sizes, the challenge's form and the content of the decoded bytes are not
 * checked here.
 */
#include <nlohmann/json.hpp>

#include <PlatformKit/Base64.hpp>
#include <UninstallHelperIPC/UninstallHelperMessage.hpp>

namespace corvane::UninstallHelperMessage {
namespace {

using Json = nlohmann::ordered_json;
using Fault = UninstallHelperWireError::Fault;

constexpr std::string_view operationKey = "op";
constexpr std::string_view codeKey = "code";

UninstallHelperWireError malformed() {
  return UninstallHelperWireError{Fault::malformed, std::nullopt};
}

WireExpected<std::string> compact(const Json& object) {
  try {
    // Without arguments dump writes no indentation or line breaks, and it throws on invalid UTF-8
    // instead of replacing it.
    return object.dump();
  } catch (const Json::type_error&) {
    // Only a text that is not valid UTF-8 makes the writer fail.
    return Unexpected(malformed());
  }
}

WireExpected<Json> parseObject(std::string_view body) {
  // With exceptions off, a syntax error yields a discarded value, which is not an object, so the
  // one test below refuses broken text as well as arrays and plain values.
  Json object = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!object.is_object()) {
    return Unexpected(malformed());
  }
  return object;
}

// A required text member.
WireExpected<std::string> text(const Json& object, std::string_view key) {
  const auto member = object.find(key);
  if (member == object.end() || !member->is_string()) {
    return Unexpected(malformed());
  }
  return member->get<std::string>();
}

// A required Base64 member.
WireExpected<Bytes> bytes(const Json& object, std::string_view key) {
  const WireExpected<std::string> encoded = text(object, key);
  if (!encoded) {
    return Unexpected(encoded.error());
  }
  std::optional<Bytes> decoded = Base64::decode(*encoded);
  if (!decoded) {
    return Unexpected(malformed());
  }
  return std::move(*decoded);
}

// An explicit null counts as absent, so {"grant":null} reads like {}. `text` alone would refuse
// the null as a wrong type.
bool isAbsent(const Json& object, std::string_view key) {
  const auto member = object.find(key);
  return member == object.end() || member->is_null();
}

// The shape both the authorization's and the move's replies have: optional bytes under
// `bytesKey` and an optional code.
struct BytesOrCode {
  std::optional<Bytes> bytes;
  std::optional<std::string> code;
};

WireExpected<std::string> encodeBytesOrCode(std::string_view bytesKey,
                                            const std::optional<Bytes>& value,
                                            const std::optional<std::string>& code) {
  // A default Json is null; starting from an object makes a reply with neither member "{}", which
  // `parseObject` accepts.
  Json object = Json::object();
  if (value) {
    object[std::string(bytesKey)] = Base64::encode(*value);
  }
  if (code) {
    object[std::string(codeKey)] = *code;
  }
  return compact(object);
}

// An absent member stays empty, but one that is present with the wrong type fails the whole reply.
// Neither or both may be set.
WireExpected<BytesOrCode> decodeBytesOrCode(std::string_view body, std::string_view bytesKey) {
  const WireExpected<Json> object = parseObject(body);
  if (!object) {
    return Unexpected(object.error());
  }
  BytesOrCode reply;
  if (!isAbsent(*object, bytesKey)) {
    WireExpected<Bytes> value = bytes(*object, bytesKey);
    if (!value) {
      return Unexpected(value.error());
    }
    reply.bytes = std::move(value).value();
  }
  if (!isAbsent(*object, codeKey)) {
    WireExpected<std::string> code = text(*object, codeKey);
    if (!code) {
      return Unexpected(code.error());
    }
    reply.code = std::move(code).value();
  }
  return reply;
}

}  // namespace

WireExpected<std::string> encode(const Call& call) {
  Json object;
  if (const auto* hello = std::get_if<HelloCall>(&call)) {
    // A list whose elements are all pairs starting with a text becomes an object. The ordered type
    // keeps the order written here, so "op" comes first.
    object = Json{{operationKey, "hello"}, {"challenge", hello->challenge}};
  } else if (const auto* move = std::get_if<MoveCall>(&call)) {
    object = Json{{operationKey, "move"},
                  {"request", Base64::encode(move->request)},
                  {"grant", Base64::encode(move->grant)}};
  } else {
    // Only AuthorizeCall is left after the two tests above. A fourth kind of call would need its
    // own branch, because std::get throws on another alternative.
    object = Json{{operationKey, "authorize"},
                  {"request", Base64::encode(std::get<AuthorizeCall>(call).request)}};
  }
  return compact(object);
}

WireExpected<std::string> encode(const HelloReply& reply) {
  return compact(Json{{"challenge", reply.challenge}, {"identity", reply.identity}});
}

WireExpected<std::string> encode(const AuthorizeReply& reply) {
  return encodeBytesOrCode("grant", reply.grant, reply.code);
}

WireExpected<std::string> encode(const MoveReply& reply) {
  return encodeBytesOrCode("result", reply.result, reply.code);
}

// The operation is read first and decides which members are required: {"op":"hello"} is malformed
// for its missing challenge, while an unknown name gets its own fault whatever else the object
// holds. Names match exactly, including case.
WireExpected<Call> decodeCall(std::string_view body) {
  const WireExpected<Json> object = parseObject(body);
  if (!object) {
    return Unexpected(object.error());
  }
  const WireExpected<std::string> operation = text(*object, operationKey);
  if (!operation) {
    return Unexpected(operation.error());
  }
  if (*operation == "hello") {
    WireExpected<std::string> challenge = text(*object, "challenge");
    if (!challenge) {
      return Unexpected(challenge.error());
    }
    return Call(HelloCall{std::move(challenge).value()});
  }
  if (*operation == "authorize") {
    WireExpected<Bytes> request = bytes(*object, "request");
    if (!request) {
      return Unexpected(request.error());
    }
    return Call(AuthorizeCall{std::move(request).value()});
  }
  if (*operation == "move") {
    WireExpected<Bytes> request = bytes(*object, "request");
    WireExpected<Bytes> grant = bytes(*object, "grant");
    // Both members are read before either is tested; that loses nothing, because `bytes` reports
    // no fault other than malformed.
    if (!request || !grant) {
      return Unexpected(malformed());
    }
    return Call(MoveCall{std::move(request).value(), std::move(grant).value()});
  }
  return Unexpected(UninstallHelperWireError{Fault::unknownOperation, std::nullopt});
}

// Both texts must be present, but empty ones pass, since a refused greeting is answered with them.
// Comparing the echoed challenge is left to the caller.
WireExpected<HelloReply> decodeHelloReply(std::string_view body) {
  const WireExpected<Json> object = parseObject(body);
  if (!object) {
    return Unexpected(object.error());
  }
  WireExpected<std::string> challenge = text(*object, "challenge");
  WireExpected<std::string> identity = text(*object, "identity");
  if (!challenge || !identity) {
    return Unexpected(malformed());
  }
  return HelloReply{std::move(challenge).value(), std::move(identity).value()};
}

WireExpected<AuthorizeReply> decodeAuthorizeReply(std::string_view body) {
  WireExpected<BytesOrCode> reply = decodeBytesOrCode(body, "grant");
  if (!reply) {
    return Unexpected(reply.error());
  }
  // `reply` is not const, so its bytes and code are moved out rather than copied.
  return AuthorizeReply{std::move(reply->bytes), std::move(reply->code)};
}

// {"result":"AQI=","code":"x"} gives the bytes 1 and 2 together with the code "x"; neither member
// hides the other.
WireExpected<MoveReply> decodeMoveReply(std::string_view body) {
  WireExpected<BytesOrCode> reply = decodeBytesOrCode(body, "result");
  if (!reply) {
    return Unexpected(reply.error());
  }
  return MoveReply{std::move(reply->bytes), std::move(reply->code)};
}

}  // namespace corvane::UninstallHelperMessage
