// The inventory's settings with their defaults filled in.
#pragma once

#include <memory>

#include <CleanupKit/AITools/AIOllamaInventory.hpp>
#include <PlatformKit/PreferredLanguages.hpp>

namespace corvane::AIOllamaInventory::Detail {

// The caller shares ownership of a clock that is set; without one, every call makes a new
// SystemClock.
[[nodiscard]] inline std::shared_ptr<const Clock> clockOf(const Settings& settings) {
  return settings.clock ? settings.clock : std::make_shared<SystemClock>();
}

// A lookup that is set wins over the process environment and is returned by value.
[[nodiscard]] inline EnvironmentLookup environmentOf(const Settings& settings) {
  if (settings.environment) {
    return settings.environment;
  }
  return PreferredLanguages::processEnvironment();
}

}  // namespace corvane::AIOllamaInventory::Detail
