// Sorting values by a key that is costly to compute, computed once per value.
#pragma once

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

namespace corvane::Detail {

// The values in ascending order of `keyOf(value)`, equal keys in the given order.
template <typename Value, typename KeyOf>
[[nodiscard]] std::vector<Value> stableSortedByKey(std::vector<Value> values, KeyOf&& keyOf) {
  using Key = std::decay_t<std::invoke_result_t<KeyOf&, const Value&>>;
  std::vector<std::pair<Key, Value>> keyed;
  keyed.reserve(values.size());
  for (Value& value : values) {
    Key key = keyOf(std::as_const(value));
    keyed.emplace_back(std::move(key), std::move(value));
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& left, const auto& right) { return left.first < right.first; });
  std::vector<Value> sorted;
  sorted.reserve(keyed.size());
  for (auto& entry : keyed) {
    sorted.push_back(std::move(entry.second));
  }
  return sorted;
}

}  // namespace corvane::Detail
