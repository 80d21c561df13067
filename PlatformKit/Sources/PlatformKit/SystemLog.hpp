// Lines for the system log (syslog, which the journal collects), under the product's identifier
// with a category naming the part of the program that writes them.
#pragma once

#include <string_view>

namespace corvane::SystemLog {

enum class Level { info, error };

// Writes "[category] text" at `level`.
void write(Level level, std::string_view category, std::string_view text);

}  // namespace corvane::SystemLog
