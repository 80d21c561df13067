// For measurements of what a user sees: when the environment names a file in `variable`, every
// frame the main window swaps adds a line to it with the moment, as nanoseconds of the monotonic
// clock, so a program driving the application can tell when a view was last drawn.
#pragma once

class QQuickWindow;

namespace corvane::FrameTimesReport {

inline constexpr const char* variable = "CORVANE_FRAME_TIMES_FILE";

// Appends to the file from each of `window`'s frames on; nothing without the variable.
void install(QQuickWindow* window);

}  // namespace corvane::FrameTimesReport
