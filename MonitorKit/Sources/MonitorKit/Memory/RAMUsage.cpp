#include <MonitorKit/Memory/RAMUsage.hpp>

namespace corvane {

MemoryPressureInfo MemoryPressureInfo::forLevel(int level) {
  switch (level) {
    case 1:
      return {level, MemoryPressure::normal};
    case 2:
      return {level, MemoryPressure::warning};
    case 4:
      return {level, MemoryPressure::critical};
    default:
      return {level, MemoryPressure::unknown};
  }
}

}  // namespace corvane
