// The pet's one-line remarks in English or Simplified Chinese. The texts are fixed in the code,
// not in the string tables, because every character of them is chosen.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Services/Diagnostic/DiagnosticFinding.hpp"
#include "Services/Pet/PetMood.hpp"
#include "Services/Pet/RandomSource.hpp"

namespace corvane {

enum class PetBanterLanguage { english, chinese };

// What a mood line draws from and where the drama spacing is kept.
struct PetBanterDraws {
  RandomSource& random;
  UserDefaults& defaults;
  const Clock& clock;
};

namespace PetBanter {

// When the last drama line was chosen, seconds since 1970 as a real; absent reads as 0.
inline constexpr std::string_view lastDramaAtKey = "pet.banter.lastDramaAt";
inline constexpr double dramaSpacingSeconds = 300;

[[nodiscard]] std::span<const std::string_view> statusTalk(PetBanterLanguage language);
[[nodiscard]] std::span<const std::string_view> statusHappy(PetBanterLanguage language);
[[nodiscard]] std::span<const std::string_view> statusScan(PetBanterLanguage language);
[[nodiscard]] std::span<const std::string_view> statusAlert(PetBanterLanguage language);
[[nodiscard]] std::span<const std::string_view> statusIdle(PetBanterLanguage language);
[[nodiscard]] std::span<const std::string_view> drama(PetBanterLanguage language);
[[nodiscard]] std::span<const std::string_view> lineAISetupPool(PetBanterLanguage language);

// A line of the pool drawn uniformly.
[[nodiscard]] std::string randomLine(std::span<const std::string_view> pool, RandomSource& random);

// About one finding, by its severity, with its title cut to 20 characters and "…" past 22.
[[nodiscard]] std::string line(const DiagnosticFinding& finding, PetBanterLanguage language);
// About reclaimable space.
[[nodiscard]] std::string lineCleanup(std::uint64_t bytes, PetBanterLanguage language);
// About sustained pressure; fractions of 1, a value that is not finite written as 0.
[[nodiscard]] std::string lineMonitorPressure(double cpu, double ram, bool ramPressureElevated,
                                              PetBanterLanguage language);
// A reminder that an uninstall waits; a blank name reads "an app" or "那个软件".
[[nodiscard]] std::string linePendingUninstall(std::string_view name, PetBanterLanguage language);
// A line that fits the mood; idle and happy sometimes draw a drama line, at most one per 300 s.
[[nodiscard]] std::string line(PetMood mood, std::int64_t highFindings, PetBanterLanguage language,
                               const PetBanterDraws& draws);

// A fraction as a whole percentage, halves away from zero; 0 for a value that is not finite.
[[nodiscard]] std::string percent(double fraction);

}  // namespace PetBanter
}  // namespace corvane
