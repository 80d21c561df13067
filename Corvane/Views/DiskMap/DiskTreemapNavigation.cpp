#include "Views/DiskMap/DiskTreemapNavigation.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace corvane::DiskTreemapNavigation {

namespace {

constexpr double touching = 0.5;

// A rectangle seen along the direction of travel: `near`/`far` on the travel axis (growing in the
// direction of travel), `low`/`high` across it.
struct Span {
  double near = 0;
  double far = 0;
  double low = 0;
  double high = 0;
};

Span along(const DiskTreemapRect& rect, Direction direction) {
  switch (direction) {
    case Direction::right:
      return {rect.x, rect.x + rect.width, rect.y, rect.y + rect.height};
    case Direction::left:
      return {-(rect.x + rect.width), -rect.x, rect.y, rect.y + rect.height};
    case Direction::down:
      return {rect.y, rect.y + rect.height, rect.x, rect.x + rect.width};
    case Direction::up:
      return {-(rect.y + rect.height), -rect.y, rect.x, rect.x + rect.width};
  }
  return {};
}

bool usable(const DiskTreemapRect& rect) {
  return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
         std::isfinite(rect.height) && rect.width > 0 && rect.height > 0;
}

}  // namespace

std::optional<std::size_t> neighbour(const std::vector<DiskTreemapRect>& targets, std::size_t from,
                                     Direction direction) {
  if (from >= targets.size() || !usable(targets[from])) {
    return std::nullopt;
  }
  const Span current = along(targets[from], direction);
  const double centre = (current.low + current.high) / 2;
  // (out of the beam, distance, centre offset): smaller is better, ties go to the earlier tile.
  std::optional<std::tuple<bool, double, double>> best;
  std::optional<std::size_t> chosen;
  for (std::size_t index = 0; index < targets.size(); ++index) {
    if (index == from || !usable(targets[index])) {
      continue;
    }
    const Span candidate = along(targets[index], direction);
    if (candidate.near < current.far - touching) {
      continue;
    }
    const double gap = std::max(candidate.near - current.far, 0.0);
    const double offset = std::abs((candidate.low + candidate.high) / 2 - centre);
    const bool inBeam =
        candidate.low < current.high - touching && candidate.high > current.low + touching;
    // Containers' padding leaves gaps of a few points, so within the beam a tile that lines up
    // with the centre beats a header strip that is a hair nearer.
    const auto score = inBeam ? std::make_tuple(false, gap + offset / 2, offset)
                              : std::make_tuple(true, 13 * gap * gap + offset * offset, offset);
    if (!best || score < *best) {
      best = score;
      chosen = index;
    }
  }
  return chosen;
}

}  // namespace corvane::DiskTreemapNavigation
