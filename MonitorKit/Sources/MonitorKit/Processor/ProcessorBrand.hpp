// The processor's marketing name as /proc/cpuinfo gives it: the first "model name" (x86 and most
// others), else the "Hardware" line that some ARM kernels write instead. Every call reads afresh.
#pragma once

#include <optional>
#include <string>

#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane::ProcessorBrand {

// The name up to its first NUL, with invalid UTF-8 replaced by U+FFFD; nothing when cpuinfo
// cannot be read or names no processor.
[[nodiscard]] std::optional<std::string> read(const SystemRoots& roots);

}  // namespace corvane::ProcessorBrand
