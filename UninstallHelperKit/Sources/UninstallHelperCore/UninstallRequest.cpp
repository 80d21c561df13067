/*
 * Turns requests into JSON text and back through the shared record helpers; decoding parses the
 * object first and reads fields only if that succeeds.
 */
#include <UninstallHelperCore/Detail/RecordJson.hpp>
#include <UninstallHelperCore/UninstallRequest.hpp>

namespace corvane {

std::optional<std::string> UninstallRequest::encodeJson() const {
  return Detail::compactText(Detail::requestJson(*this));
}

std::optional<UninstallRequest> UninstallRequest::decodeJson(std::string_view json) {
  const std::optional<Detail::Json> object = Detail::parseObject(json);
  return object ? Detail::requestFromJson(*object) : std::nullopt;
}

}  // namespace corvane
