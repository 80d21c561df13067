/*
 * Builds a record of the online processors from sysfs text and answers core questions from it. The
 * online list is filled first, because the steps after it loop over those ids: one looks up each
 * id's core leader, the next counts the performance levels. An unreadable or malformed list counts
 * as absent, so the reader turns to its next source or leaves that part empty. Counting cores and
 * ordering siblings use only the finished record and touch no files.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>

#include <MonitorKit/Processor/CpuTopology.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane {
namespace {

// Bounds the ids before they are narrowed to int, and with them the size of a range: the widest
// accepted one, "0-65536", inserts 65537 ids.
constexpr int largestProcessorId = 1 << 16;

std::optional<std::vector<int>> readCpuList(const std::string& path) {
  const Result<std::string> text = FileSystem::readFile(path);
  if (!text) {
    return std::nullopt;
  }
  return parseCpuList(*text);
}

std::optional<int> processorId(std::string_view text) {
  const std::optional<std::uint64_t> id = KernelText::unsignedNumber(text);
  if (!id || *id > static_cast<std::uint64_t>(largestProcessorId)) {
    return std::nullopt;
  }
  return static_cast<int>(*id);
}

// The cpuN folders, for kernels or fixtures without an "online" list.
std::vector<int> processorFolders(const std::string& cpuFolder) {
  std::vector<int> ids;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(cpuFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("cpu")) {
      // "cpu12" yields 12, while a neighbour such as "cpufreq" leaves "freq", which is no number,
      // and is passed over.
      if (const std::optional<int> id = processorId(std::string_view(name).substr(3))) {
        ids.push_back(*id);
      }
    }
  }
  // Directory order is unspecified, and the online list has to be ascending.
  std::sort(ids.begin(), ids.end());
  return ids;
}

void readPerformanceLevels(const SystemRoots& roots, CpuTopology& topology) {
  const auto performance = readCpuList(roots.sysPath("devices/cpu_core/cpus"));
  const auto efficiency = readCpuList(roots.sysPath("devices/cpu_atom/cpus"));
  if (performance && efficiency) {
    topology.performanceLogical = static_cast<int>(performance->size());
    topology.efficiencyLogical = static_cast<int>(efficiency->size());
    return;
  }
  // Elsewhere (big.LITTLE designs) the cores of the highest capacity are the performance level.
  std::vector<std::uint64_t> capacities;
  for (const int id : topology.online) {
    const Result<std::string> text = FileSystem::readFile(
        roots.sysPath("devices/system/cpu/cpu" + std::to_string(id) + "/cpu_capacity"));
    const auto capacity = text ? KernelText::unsignedNumber(KernelText::trimmed(*text))
                               : std::optional<std::uint64_t>();
    // One processor without a readable capacity leaves both counts at 0, since a partial list
    // would give wrong totals.
    if (!capacity) {
      return;
    }
    capacities.push_back(*capacity);
  }
  if (capacities.empty()) {
    return;
  }
  const std::uint64_t highest = *std::max_element(capacities.begin(), capacities.end());
  const auto atHighest = std::count(capacities.begin(), capacities.end(), highest);
  // Equal capacities mean there are no levels to tell apart. Otherwise capacities 1024, 1024, 512,
  // 512, 512, 512 give 2 performance and 4 efficiency processors; a middle level would count as
  // efficiency.
  if (atHighest == static_cast<std::ptrdiff_t>(capacities.size())) {
    return;
  }
  topology.performanceLogical = static_cast<int>(atHighest);
  topology.efficiencyLogical = static_cast<int>(capacities.size()) - topology.performanceLogical;
}

}  // namespace

// Cuts one range after another off the front and collects the ids in a set, which sorts them and
// drops repeats from overlapping ranges.
std::optional<std::vector<int>> parseCpuList(std::string_view text) {
  std::set<int> ids;
  text = KernelText::trimmed(text);
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view range = text.substr(0, comma);
    // The test for the last range is needed: npos + 1 wraps to 0, so the same text would be parsed
    // again without end.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);

    const std::size_t dash = range.find('-');
    const std::optional<int> first = processorId(range.substr(0, dash));
    // A single id is a range of one, so "8" runs from 8 to 8. A reversed range such as "3-1"
    // rejects the whole list.
    const std::optional<int> last =
        dash == std::string_view::npos ? first : processorId(range.substr(dash + 1));
    if (!first || !last || *last < *first) {
      return std::nullopt;
    }
    for (int id = *first; id <= *last; ++id) {
      ids.insert(id);
    }
  }
  return std::vector<int>(ids.begin(), ids.end());
}

int CpuTopology::physicalCount() const {
  std::set<int> cores;
  for (const int id : online) {
    const auto leader = coreLeader.find(id);
    cores.insert(leader == coreLeader.end() ? id : leader->second);
  }
  return static_cast<int>(cores.size());
}

// Sorts by the pair of core leader and id. With 0 and 4 on one core and 1 and 5 on another, 0, 1,
// 4, 5 becomes 0, 4, 1, 5.
std::vector<int> CpuTopology::siblingOrder(std::vector<int> ids) const {
  const auto key = [this](int id) {
    const auto leader = coreLeader.find(id);
    return std::make_tuple(leader == coreLeader.end() ? id : leader->second, id);
  };
  std::sort(ids.begin(), ids.end(), [&](int left, int right) { return key(left) < key(right); });
  return ids;
}

CpuTopology CpuTopology::read(const SystemRoots& roots) {
  CpuTopology topology;
  const std::string cpuFolder = roots.sysPath("devices/system/cpu");
  if (auto online = readCpuList(cpuFolder + "/online")) {
    topology.online = std::move(*online);
  } else {
    topology.online = processorFolders(cpuFolder);
  }
  for (const int id : topology.online) {
    const std::string folder = cpuFolder + "/cpu" + std::to_string(id) + "/topology/";
    auto siblings = readCpuList(folder + "core_cpus_list");
    if (!siblings) {
      siblings = readCpuList(folder + "thread_siblings_list");
    }
    // The parsed list is ascending, so its front is the lowest sibling; the minimum keeps the
    // leader from exceeding the id itself.
    if (siblings && !siblings->empty()) {
      topology.coreLeader[id] = std::min(siblings->front(), id);
    }
  }
  readPerformanceLevels(roots, topology);
  return topology;
}

}  // namespace corvane
