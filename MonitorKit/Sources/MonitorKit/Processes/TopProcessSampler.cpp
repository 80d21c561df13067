/*
 * Has the candidates ordered and turned into rows, and publishes them unless orderAndMake()
 * returns nothing, as when the read must stop midway.
 */
#include <utility>

#include <MonitorKit/Processes/Detail/TopProcessRows.hpp>
#include <MonitorKit/Processes/TopProcessSampler.hpp>

namespace corvane {

void TopProcessSampler::publishRows(std::vector<TopProcessCandidate> candidates, int limit) {
  std::optional<std::vector<TopProcess>> rows = TopProcessRows::orderAndMake(
      std::move(candidates), limit, *inspector_, [this] { return shouldContinueCurrentRead(); });
  if (rows) {
    publish(std::move(rows));
  }
}

}  // namespace corvane
