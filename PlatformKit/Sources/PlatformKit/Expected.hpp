// A value or an error, for results that cross a layer boundary. Mirrors the shape of
// C++23's std::expected so call sites read the same once the tool chain has it.
#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace corvane {

// Marks a value as an error, so that Expected can tell it from a success even where both have the
// same type.
template <typename E>
class Unexpected {
 public:
  explicit Unexpected(E error) : error_(std::move(error)) {}
  [[nodiscard]] const E& error() const& { return error_; }
  [[nodiscard]] E&& error() && { return std::move(error_); }

 private:
  E error_;
};

template <typename E>
Unexpected(E) -> Unexpected<E>;

// Holds exactly one of the two: index 0 of the variant is the value, index 1 the error.
// Constructing by index keeps this clear when T and E are the same type.
template <typename T, typename E>
class [[nodiscard]] Expected {
 public:
  Expected() requires std::is_default_constructible_v<T> : storage_(std::in_place_index<0>) {}
  Expected(T value)
      : storage_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  // Converts from an error of another type G, as long as E can be built from it.
  template <typename G>
  Expected(Unexpected<G> error)  // NOLINT: implicit by design
      : storage_(std::in_place_index<1>, E(std::move(error).error())) {}

  [[nodiscard]] bool hasValue() const { return storage_.index() == 0; }
  explicit operator bool() const { return hasValue(); }

  [[nodiscard]] const T& value() const& {
    // Asking for the side that is not held is a caller's mistake. With assertions compiled out,
    // std::get still throws std::bad_variant_access.
    assert(hasValue());
    return std::get<0>(storage_);
  }
  [[nodiscard]] T& value() & {
    assert(hasValue());
    return std::get<0>(storage_);
  }
  [[nodiscard]] T&& value() && {
    assert(hasValue());
    return std::get<0>(std::move(storage_));
  }
  [[nodiscard]] const E& error() const& {
    assert(!hasValue());
    return std::get<1>(storage_);
  }
  [[nodiscard]] E&& error() && {
    assert(!hasValue());
    return std::get<1>(std::move(storage_));
  }
  // The fallback is evaluated even when there is a value, and the value is copied out.
  template <typename U>
  [[nodiscard]] T valueOr(U&& fallback) const& {
    return hasValue() ? value() : static_cast<T>(std::forward<U>(fallback));
  }

  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }

 private:
  std::variant<T, E> storage_;
};

// Success without a value.
template <typename E>
class [[nodiscard]] Expected<void, E> {
 public:
  Expected() = default;
  template <typename G>
  Expected(Unexpected<G> error) : error_(E(std::move(error).error())), failed_(true) {}  // NOLINT

  [[nodiscard]] bool hasValue() const { return !failed_; }
  explicit operator bool() const { return hasValue(); }
  [[nodiscard]] const E& error() const& {
    assert(failed_);
    return error_;
  }

 private:
  // Present on success too, so E must be default constructible; failed_ alone decides which case
  // holds.
  E error_{};
  bool failed_ = false;
};

}  // namespace corvane
