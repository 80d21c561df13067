/*
 * Gives an identity its text key, its comparison with the live process, its JSON form and its
 * hash. The reading of /proc is left to the inspector. The liveness check rests on the text key
 * alone, while the hash also takes in the application fields.
 */
#include <MonitorKit/Processes/Detail/ProcessJson.hpp>
#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <MonitorKit/Processes/ProcessInspector.hpp>
#include <PlatformKit/Hashing.hpp>

namespace corvane {

// The path comes last because it may contain colons itself. The three numbers before it cannot, so
// different runs never produce the same text.
std::string MonitoredProcessIdentity::id() const {
  return std::to_string(pid) + ":" + std::to_string(startSeconds) + ":" +
         std::to_string(startMicroseconds) + ":" + executable;
}

std::optional<MonitoredProcessIdentity> MonitoredProcessIdentity::read(
    std::int32_t pid, const ProcessInspector& inspector) {
  return inspector.identity(pid);
}

bool MonitoredProcessIdentity::isCurrent(const ProcessInspector& inspector) const {
  // The id holds no application field, so the run alone decides.
  const std::optional<MonitoredProcessIdentity> fresh = inspector.runIdentity(pid);
  // A failed read counts as not current, so a process whose program cannot be read is treated like
  // one that has ended.
  return fresh && fresh->id() == id();
}

std::string MonitoredProcessIdentity::jsonText() const {
  return nlohmann::json(*this).dump();
}

Result<MonitoredProcessIdentity> MonitoredProcessIdentity::fromJSON(std::string_view text) {
  return decodeJSON<MonitoredProcessIdentity>(text);
}

}  // namespace corvane

std::size_t std::hash<corvane::MonitoredProcessIdentity>::operator()(
    const corvane::MonitoredProcessIdentity& identity) const noexcept {
  std::size_t seed = 0;
  // The presence flag goes in first, so that an absent text and an empty one feed the seed
  // differently.
  const auto combineOptional = [&seed](const std::optional<std::string>& value) {
    corvane::hashCombine(seed, value.has_value());
    if (value) {
      corvane::hashCombine(seed, *value);
    }
  };
  // Takes in the same fields as the defaulted equality, so equal identities hash alike. A field
  // added to the struct can be left out here without breaking that, but one excluded from equality
  // must also leave the hash.
  corvane::hashCombine(seed, identity.pid);
  corvane::hashCombine(seed, identity.startSeconds);
  corvane::hashCombine(seed, identity.startMicroseconds);
  corvane::hashCombine(seed, identity.executable);
  combineOptional(identity.appPath);
  combineOptional(identity.bundleID);
  corvane::hashCombine(seed, identity.ownerName);
  return seed;
}
