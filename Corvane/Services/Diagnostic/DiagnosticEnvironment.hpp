// What the health rules and the score consult besides their evidence: the interface texts, the
// user's running applications and the wall clock. Every member defaults to the application's
// own; tests hand in a fixture /proc, their own tables and a manual clock.
#pragma once

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/RunningApplication.hpp>

#include "Foundation/Localization/L10n.hpp"

namespace corvane {

// The machine's wall clock, shared by the health code's defaults.
[[nodiscard]] const Clock& diagnosticSystemClock();

struct DiagnosticEnvironment {
  Localizer& localizer = Localizer::shared();
  const RunningApplications& applications = *RunningApplications::shared();
  const Clock& clock = diagnosticSystemClock();
};

}  // namespace corvane
