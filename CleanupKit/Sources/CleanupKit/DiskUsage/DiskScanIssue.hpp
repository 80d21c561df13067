// What a disk usage measurement could not finish, recorded on the node where it happened instead
// of failing the scan, and the small set type every node carries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class DiskScanIssue : std::uint8_t {
  unreadable,        // a folder cannot be opened or listed, or an entry cannot be examined
  changed,           // the tree changed under the scan
  entryLimit,        // the entry budget ran out
  depthLimit,        // a folder lies beyond the depth limit and was not listed
  timeLimit,         // the time budget ran out
  cancelled,         // the scan was cancelled
  otherVolume,       // the entry lies on another volume; not entered, counts no bytes
  cloudPlaceholder,  // the content is not on the disk; not entered
  inProgress,        // progress snapshots only: the figures are still growing
};

template <>
struct RawValues<DiskScanIssue> {
  static constexpr std::array<std::string_view, 9> values = {
      "unreadable", "changed",     "entryLimit",       "depthLimit", "timeLimit",
      "cancelled",  "otherVolume", "cloudPlaceholder", "inProgress"};
};

// True for the issues that mean part of the tree below a node was never looked at.
[[nodiscard]] constexpr bool isTruncating(DiskScanIssue issue) {
  switch (issue) {
    case DiskScanIssue::entryLimit:
    case DiskScanIssue::depthLimit:
    case DiskScanIssue::timeLimit:
    case DiskScanIssue::cancelled:
    case DiskScanIssue::inProgress:
      return true;
    default:
      return false;
  }
}

// A set of issues, kept as bits because every node of a scan tree carries one.
class DiskScanIssueSet {
 public:
  constexpr DiskScanIssueSet() = default;
  constexpr DiskScanIssueSet(std::initializer_list<DiskScanIssue> issues) {
    for (const DiskScanIssue issue : issues) {
      insert(issue);
    }
  }

  constexpr void insert(DiskScanIssue issue) { bits_ |= bit(issue); }
  constexpr void erase(DiskScanIssue issue) { bits_ &= static_cast<std::uint16_t>(~bit(issue)); }
  constexpr void formUnion(DiskScanIssueSet other) { bits_ |= other.bits_; }
  [[nodiscard]] constexpr bool contains(DiskScanIssue issue) const {
    return (bits_ & bit(issue)) != 0;
  }
  [[nodiscard]] constexpr bool empty() const { return bits_ == 0; }
  [[nodiscard]] constexpr std::size_t size() const {
    std::size_t count = 0;
    for (std::uint16_t rest = bits_; rest != 0; rest &= static_cast<std::uint16_t>(rest - 1)) {
      ++count;
    }
    return count;
  }
  // At least one member is a truncating issue.
  [[nodiscard]] constexpr bool hasTruncating() const { return (bits_ & truncatingBits()) != 0; }
  // The members in case order.
  [[nodiscard]] std::vector<DiskScanIssue> members() const {
    std::vector<DiskScanIssue> out;
    for (const DiskScanIssue issue : allCases<DiskScanIssue>()) {
      if (contains(issue)) {
        out.push_back(issue);
      }
    }
    return out;
  }
  [[nodiscard]] constexpr std::uint16_t bits() const { return bits_; }

  friend constexpr bool operator==(DiskScanIssueSet, DiskScanIssueSet) = default;

 private:
  static constexpr std::uint16_t bit(DiskScanIssue issue) {
    return static_cast<std::uint16_t>(1u << static_cast<unsigned>(issue));
  }
  static constexpr std::uint16_t truncatingBits() {
    std::uint16_t bits = 0;
    for (const DiskScanIssue issue : allCases<DiskScanIssue>()) {
      if (isTruncating(issue)) {
        bits |= bit(issue);
      }
    }
    return bits;
  }

  std::uint16_t bits_ = 0;
};

}  // namespace corvane

template <>
struct std::hash<corvane::DiskScanIssueSet> {
  std::size_t operator()(corvane::DiskScanIssueSet set) const noexcept {
    return std::hash<std::uint16_t>{}(set.bits());
  }
};
