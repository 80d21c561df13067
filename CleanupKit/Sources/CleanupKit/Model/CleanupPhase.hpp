// The state of the cleanup service. Two phases are equal when they are the same case with equal
// payloads; progress compares as a floating-point number, so a NaN progress equals nothing.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace corvane {

struct CleanupPhase {
  struct Idle {
    friend bool operator==(const Idle&, const Idle&) = default;
  };
  struct Scanning {
    double progress = 0;
    // A language-neutral progress token.
    std::string hint;
    friend bool operator==(const Scanning&, const Scanning&) = default;
  };
  struct Preview {
    friend bool operator==(const Preview&, const Preview&) = default;
  };
  struct Cleaning {
    double progress = 0;
    friend bool operator==(const Cleaning&, const Cleaning&) = default;
  };
  struct Done {
    std::uint64_t freed = 0;
    std::int64_t count = 0;
    std::vector<std::string> errors;
    friend bool operator==(const Done&, const Done&) = default;
  };
  struct Failed {
    std::string message;
    friend bool operator==(const Failed&, const Failed&) = default;
  };

  using State = std::variant<Idle, Scanning, Preview, Cleaning, Done, Failed>;

  State state;

  CleanupPhase() = default;
  template <typename Case>
  requires std::is_constructible_v<State, Case> CleanupPhase(Case phase)
      : state(std::move(phase)) {}  // NOLINT: a case is a phase

  // True while scanning or cleaning.
  [[nodiscard]] bool isBusy() const;

  // The payload when the phase is `Case`.
  template <typename Case>
  [[nodiscard]] const Case* as() const {
    return std::get_if<Case>(&state);
  }

  friend bool operator==(const CleanupPhase&, const CleanupPhase&) = default;
};

}  // namespace corvane
