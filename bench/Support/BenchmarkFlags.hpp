// The benchmark programs' own "--name=value" flags, taken out of argv so that Google Benchmark
// sees only its own.
#pragma once

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace corvane::bench {

class BenchmarkFlags {
 public:
  // Removes every argument "--<name>=<value>" or "--<name>" (a switch, whose value is "true") for
  // a name in `names` from argv and keeps its value; the other arguments stay in their order.
  BenchmarkFlags(int& argc, char** argv, std::initializer_list<std::string_view> names) {
    int kept = 1;
    for (int index = 1; index < argc; ++index) {
      if (!take(argv[index], names)) {
        argv[kept++] = argv[index];
      }
    }
    argc = kept;
  }

  // The flag's value; empty when it was not given.
  [[nodiscard]] std::string text(std::string_view name) const {
    const auto found = values_.find(std::string(name));
    return found == values_.end() ? std::string() : found->second;
  }

  // Whether the switch was given.
  [[nodiscard]] bool isSet(std::string_view name) const { return text(name) == "true"; }

  // The flag's value as a decimal number; `fallback` when it was not given.
  [[nodiscard]] long long number(std::string_view name, long long fallback) const {
    const auto found = values_.find(std::string(name));
    return found == values_.end() ? fallback : std::strtoll(found->second.c_str(), nullptr, 10);
  }

 private:
  bool take(std::string_view argument, std::initializer_list<std::string_view> names) {
    if (!argument.starts_with("--")) {
      return false;
    }
    const std::string_view flag = argument.substr(2);
    for (const std::string_view name : names) {
      if (flag == name) {
        values_[std::string(name)] = "true";
        return true;
      }
      if (flag.starts_with(name) && flag.substr(name.size()).starts_with('=')) {
        values_[std::string(name)] = std::string(flag.substr(name.size() + 1));
        return true;
      }
    }
    return false;
  }

  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace corvane::bench
