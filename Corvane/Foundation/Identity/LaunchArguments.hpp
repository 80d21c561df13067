// Command-line arguments that more than the start-up code looks for.
#pragma once

namespace corvane {

// Starts the application without the helper registration check and without update activity.
inline constexpr const char* appIconExportArgument = "--export-app-icon";

}  // namespace corvane
