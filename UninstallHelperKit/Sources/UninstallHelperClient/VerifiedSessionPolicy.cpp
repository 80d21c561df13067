/*
 * Picks the failure code `establish` reports from the failed greeting's kind.
 */
#include <UninstallHelperClient/VerifiedSessionPolicy.hpp>

namespace corvane::VerifiedSessionPolicy {

std::string_view codeAfterCycle(const HandshakeError& error) {
  if (error.kind == HandshakeError::Kind::protocolMismatch) {
    // This view points into `error`, which must outlive it.
    return error.code;
  }
  return UninstallHelperFailure::unavailable;
}

}  // namespace corvane::VerifiedSessionPolicy
