/*
 * Gives each caller the same wall clock, built on first use.
 */
#include "Services/Diagnostic/DiagnosticEnvironment.hpp"

namespace corvane {

const Clock& diagnosticSystemClock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace corvane
