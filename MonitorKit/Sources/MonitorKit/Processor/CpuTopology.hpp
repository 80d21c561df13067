// Which logical processors are online, which of them are threads of one physical core, and how
// many belong to the performance and efficiency levels of a hybrid processor, as sysfs tells.
// Processor load orders its per-processor figures by it, and the host summary counts its cores
// from it.
#pragma once

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

// The kernel's processor list form, "0-3,8,10-11" (surrounding blanks and line end allowed; an
// empty text is an empty list), as ascending ids without repeats; nothing for malformed text.
[[nodiscard]] std::optional<std::vector<int>> parseCpuList(std::string_view text);

struct CpuTopology {
  // Online processors, ascending.
  std::vector<int> online;
  // Processor id -> lowest id among the threads of its core, for processors whose topology was
  // readable.
  std::map<int, int> coreLeader;
  // Logical processors of the performance and efficiency levels; both 0 unless the processor is
  // hybrid (Intel's cpu_core and cpu_atom devices, or processors of differing capacity).
  int performanceLogical = 0;
  int efficiencyLogical = 0;

  [[nodiscard]] int logicalCount() const { return static_cast<int>(online.size()); }
  // Distinct cores among the online processors; a processor without topology counts as a core.
  [[nodiscard]] int physicalCount() const;
  // `ids` with the threads of one core next to each other: ordered by their core's lowest id,
  // then by id. Processors without topology stand alone.
  [[nodiscard]] std::vector<int> siblingOrder(std::vector<int> ids) const;

  // Reads sys/devices/system/cpu (online list, else the cpuN folders) and each processor's
  // topology/core_cpus_list (else thread_siblings_list). Unreadable parts stay empty.
  [[nodiscard]] static CpuTopology read(const SystemRoots& roots);
};

}  // namespace corvane
