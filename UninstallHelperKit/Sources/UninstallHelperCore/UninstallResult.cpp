/*
 * Writes a result as JSON and reads it back, with one table of keys and member pointers driving
 * the optional texts in both directions, so a text added there is both written and read. Decoding
 * is all or nothing: the required fields are checked before a result is built, and one malformed
 * optional field discards the whole record.
 */
#include <UninstallHelperCore/Detail/RecordJson.hpp>
#include <UninstallHelperCore/UninstallResult.hpp>

namespace corvane {
namespace {

using Detail::Json;

using OptionalText = std::optional<std::string> UninstallResult::*;

// The optional texts in the order they are written.
constexpr std::array<std::pair<std::string_view, OptionalText>, 5> optionalTexts = {{
    {"reason", &UninstallResult::reason},
    {"destinationPath", &UninstallResult::destinationPath},
    {"recoveryPath", &UninstallResult::recoveryPath},
    {"journalPath", &UninstallResult::journalPath},
    {"transactionID", &UninstallResult::transactionID},
}};

// A present optional key that is neither null nor of the expected kind makes the record invalid.
bool isAbsent(const Json& object, std::string_view key) {
  // Looks the key up without inserting it, and treats a missing key and an explicit null alike.
  const auto member = object.find(key);
  return member == object.end() || member->is_null();
}

}  // namespace

std::optional<std::string> UninstallResult::encodeJson() const {
  Json object{{"disposition", rawValue(disposition)},
              {"requestID", requestID.uuidString()},
              {"sourcePath", sourcePath}};
  for (const auto& [key, field] : optionalTexts) {
    if (const std::optional<std::string>& text = this->*field) {
      object[std::string(key)] = *text;
    }
  }
  // Tests whether a number is present, not its value, so 0 is kept.
  if (errorNumber) {
    object["errno"] = *errorNumber;
  }
  return Detail::compactText(object);
}

std::optional<UninstallResult> UninstallResult::decodeJson(std::string_view json) {
  const std::optional<Json> object = Detail::parseObject(json);
  if (!object) {
    return std::nullopt;
  }
  const std::optional<std::string> dispositionText = Detail::textMember(*object, "disposition");
  const std::optional<Disposition> disposition =
      dispositionText ? fromRaw<Disposition>(*dispositionText) : std::nullopt;
  const std::optional<std::string> id = Detail::textMember(*object, "requestID");
  const std::optional<UUID> requestID = id ? UUID::fromString(*id) : std::nullopt;
  std::optional<std::string> sourcePath = Detail::textMember(*object, "sourcePath");
  // Bad text and a missing key both arrive here as an empty optional, so one test covers them.
  if (!disposition || !requestID || !sourcePath) {
    return std::nullopt;
  }
  UninstallResult result;
  result.disposition = *disposition;
  result.requestID = *requestID;
  result.sourcePath = std::move(*sourcePath);
  for (const auto& [key, field] : optionalTexts) {
    if (isAbsent(*object, key)) {
      continue;
    }
    std::optional<std::string> text = Detail::textMember(*object, key);
    // The key is present and not null, so no text means a wrong type, such as a number under
    // "reason".
    if (!text) {
      return std::nullopt;
    }
    result.*field = std::move(text);
  }
  if (!isAbsent(*object, "errno")) {
    // The range is checked during conversion: 2147483648 does not fit and makes the record
    // invalid.
    result.errorNumber = Detail::integerValue<std::int32_t>(object->at("errno"));
    if (!result.errorNumber) {
      return std::nullopt;
    }
  }
  return result;
}

}  // namespace corvane
