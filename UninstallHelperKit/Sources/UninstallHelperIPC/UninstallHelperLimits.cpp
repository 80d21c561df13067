/*
 * Checks a greeting's challenge by its length first and then byte by byte against a fixed
 * alphabet.
 */
#include <algorithm>

#include <UninstallHelperIPC/UninstallHelperLimits.hpp>

namespace corvane::UninstallHelperLimits {
namespace {

constexpr std::size_t minimumChallengeBytes = 16;
constexpr std::size_t maximumChallengeBytes = 128;

// Explicit ranges keep the locale out of it, and the bytes of a non-ASCII UTF-8 character match
// none of them.
bool isChallengeByte(char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z') || byte == '-';
}

}  // namespace

bool isValidChallenge(std::string_view challenge) {
  return challenge.size() >= minimumChallengeBytes && challenge.size() <= maximumChallengeBytes &&
         std::all_of(challenge.begin(), challenge.end(), isChallengeByte);
}

}  // namespace corvane::UninstallHelperLimits
