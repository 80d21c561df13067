// For start-up measurements: when the environment names a file in `variable`, the moment of the
// main window's first swapped frame is written there, as nanoseconds of the monotonic clock, so a
// program that started the application can tell how long the first frame took.
#pragma once

namespace corvane {

class LaunchPhase;

namespace FirstFrameReport {

inline constexpr const char* variable = "CORVANE_FIRST_FRAME_FILE";

// Writes the file once `phase` sees its first frame; nothing without the variable.
void install(LaunchPhase& phase);

}  // namespace FirstFrameReport
}  // namespace corvane
