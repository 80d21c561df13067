/*
 * Filters and sorts the items, scales their weights, then fills the rectangle row by row. Each row
 * lies along the short side of the space left and takes entries from the front of the sorted list
 * for as long as its worst aspect ratio gets no worse. The row's share of the remaining total sets
 * its thickness; x or y then moves past it and the next row starts. The descending order matters
 * throughout: a row's first and last entries bound its ratios, and zero weights gather at the end.
 */
#include "Views/DiskMap/DiskTreemapLayout.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace corvane::DiskTreemapLayout {

namespace {

// Compensated summation: byte counts a dozen orders of magnitude apart must not lose the small.
class KahanSum {
 public:
  void add(double value) {
    const double corrected = value - compensation_;
    const double total = sum_ + corrected;
    // What rounding added beyond the wanted amount, taken off again by the next add. Simplifying
    // this algebraically would reduce it to zero.
    compensation_ = (total - sum_) - corrected;
    sum_ = total;
  }
  [[nodiscard]] double value() const { return sum_; }

 private:
  double sum_ = 0;
  double compensation_ = 0;
};

// Points at the id inside the caller's item, so entries must not outlive the items.
struct Entry {
  const std::string* id;
  double weight;
};

bool usable(const DiskTreemapRect& rect) {
  const double maxX = rect.x + rect.width;
  const double maxY = rect.y + rect.height;
  // The product can fail where both sides pass: 1e200 by 1e200 overflows to infinity, 1e-200 by
  // 1e-200 underflows to zero.
  const double area = rect.width * rect.height;
  return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
         std::isfinite(rect.height) && rect.width > 0 && rect.height > 0 && std::isfinite(maxX) &&
         maxX > rect.x && std::isfinite(maxY) && maxY > rect.y && std::isfinite(area) && area > 0;
}

std::vector<Entry> sortedEntries(const std::vector<DiskTreemapItem>& items) {
  std::vector<Entry> entries;
  entries.reserve(items.size());
  for (const DiskTreemapItem& item : items) {
    // Dropping NaN here also keeps the comparison below a valid ordering.
    if (std::isfinite(item.weight) && item.weight > 0) {
      entries.push_back({&item.id, item.weight});
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.weight != b.weight) {
      return a.weight > b.weight;
    }
    return *a.id < *b.id;  // char_traits<char> compares as unsigned bytes
  });
  return entries;
}

// The logarithm of the worst aspect ratio of a row with sum `sum`, first weight `first` and last
// weight `last`, laid along a side of log length `logShort` across a thickness taken from
// `logLong` and the log of the remaining total.
double worstRatio(double logLong, double logShort, double logTotal, double sum, double first,
                  double last) {
  const double logSum = std::log(sum);
  const double thickness = logLong + logSum - logTotal;
  const double longest = logShort + std::log(first) - logSum;
  const double shortest = logShort + std::log(last) - logSum;
  return std::max(thickness - shortest, longest - thickness);
}

}  // namespace

std::vector<DiskTreemapTile> layout(const std::vector<DiskTreemapItem>& items,
                                    const DiskTreemapRect& rect) {
  if (!usable(rect)) {
    return {};
  }
  std::vector<Entry> entries = sortedEntries(items);
  if (entries.empty()) {
    return {};
  }
  const double largest = entries.front().weight;
  std::size_t active = entries.size();
  for (std::size_t index = 0; index < entries.size(); ++index) {
    // A weight of 1e-300 against a largest of 1e300 becomes 0, whose logarithm is not finite. As
    // the list is sorted, everything from the first zero on is zero too.
    entries[index].weight /= largest;
    if (entries[index].weight == 0 && active == entries.size()) {
      active = index;
    }
  }

  // The weight still to lay out from each index on, summed once from the smallest up: summing
  // the rest again for every row made large inputs quadratic.
  std::vector<double> remainingTotals(active + 1, 0.0);
  KahanSum suffix;
  for (std::size_t index = active; index-- > 0;) {
    suffix.add(entries[index].weight);
    remainingTotals[index] = suffix.value();
  }

  std::vector<DiskTreemapTile> tiles;
  tiles.reserve(entries.size());
  const double maxX = rect.x + rect.width;
  const double maxY = rect.y + rect.height;
  double x = rect.x;
  double y = rect.y;
  std::size_t start = 0;
  while (start < active) {
    const double width = maxX - x;
    const double height = maxY - y;
    if (width <= 0 || height <= 0) {
      break;
    }
    const double total = remainingTotals[start];
    const double shortSide = std::min(width, height);
    const double longSide = width <= height ? height : width;
    const double logLong = std::log(longSide);
    const double logShort = std::log(shortSide);
    const double logTotal = std::log(total);
    const double first = entries[start].weight;

    KahanSum rowSum;
    rowSum.add(first);
    double worst = worstRatio(logLong, logShort, logTotal, first, first, first);
    std::size_t end = start + 1;
    for (; end < active; ++end) {
      // The copy carries the compensation along, so a rejected entry leaves the row's sum
      // untouched.
      KahanSum candidate = rowSum;
      candidate.add(entries[end].weight);
      const double candidateWorst =
          worstRatio(logLong, logShort, logTotal, candidate.value(), first, entries[end].weight);
      // Ties extend the row and a NaN ends it. In a 4 by 2 rectangle with weights 1, 0.5 and 0.5,
      // the first alone is 2 by 2, ratio 1; adding the second would make that one 3 by 0.67, ratio
      // 4.5, so the row closes. In the 2 by 2 left, one entry gives ratio 2 and both together also
      // 2, so they share a row.
      if (!(candidateWorst <= worst)) {
        break;
      }
      rowSum = candidate;
      worst = candidateWorst;
    }
    const double sum = rowSum.value();
    double fraction = sum / total;
    // The row was summed from the largest down and the total from the smallest up, so rounding can
    // push the quotient past 1.
    fraction = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    const bool lastRow = end == active;

    KahanSum running;
    if (width >= height) {
      const double newX = lastRow ? maxX : std::min(x + width * fraction, maxX);
      double top = y;
      for (std::size_t index = start; index < end; ++index) {
        running.add(entries[index].weight);
        // Edges come from the running share of the whole row, so rounding errors do not pile up
        // from tile to tile, and the last tile ends on the rectangle's edge.
        const double bottom =
            index + 1 == end ? maxY
                             : std::min(maxY, std::max(top, y + height * (running.value() / sum)));
        tiles.push_back({*entries[index].id, {x, top, newX - x, bottom - top}});
        top = bottom;
      }
      x = newX;
    } else {
      const double newY = lastRow ? maxY : std::min(y + height * fraction, maxY);
      double left = x;
      for (std::size_t index = start; index < end; ++index) {
        running.add(entries[index].weight);
        const double right =
            index + 1 == end ? maxX
                             : std::min(maxX, std::max(left, x + width * (running.value() / sum)));
        tiles.push_back({*entries[index].id, {left, y, right - left, newY - y}});
        left = right;
      }
      y = newY;
    }
    start = end;
  }
  // Covers both underflowed weights and entries cut off by the break above.
  for (std::size_t index = start; index < entries.size(); ++index) {
    tiles.push_back({*entries[index].id, {x, y, 0, 0}});
  }
  return tiles;
}

}  // namespace corvane::DiskTreemapLayout
