// The fractions the shared views draw. Work progress and gauges clamp differently on purpose: a
// progress report that is not a number shows nothing done, a gauge reading that is not a number
// shows full (so a broken reading is never mistaken for an idle one).
#pragma once

#include <string>

namespace corvane::CVFraction {

// Work progress: a value that is not finite counts as 0; others are clamped to 0...1.
[[nodiscard]] double workProgress(double value);

// Progress bars and rings: below 0 counts as 0, 1 or more as 1, not a number as 1.
[[nodiscard]] double gauge(double value);

// The work progress as a percentage text: the clamped fraction times 100, truncated toward zero,
// then "%" ("0%" ... "100%"; 0.29 gives "28%" because 0.29 × 100 is just under 29).
[[nodiscard]] std::string percentage(double value);

}  // namespace corvane::CVFraction
