// The settings store's thin layer over the key storage: one secret per service and account, with
// an in-process cache so that an unchanged value is neither read nor written twice.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <PlatformKit/KeyStore.hpp>

namespace corvane {

class AIKeychain {
 public:
  // `store` must outlive the keychain.
  explicit AIKeychain(KeyStore& store) : store_(store) {}
  AIKeychain(const AIKeychain&) = delete;
  AIKeychain& operator=(const AIKeychain&) = delete;

  // A cached value at once with status 0; otherwise the stored value, cached when it is UTF-8.
  [[nodiscard]] KeyStore::ReadResult read(std::string_view service, std::string_view account);
  // True without a store call when the cache already holds `value`.
  [[nodiscard]] bool set(std::string_view value, std::string_view service,
                         std::string_view account);
  // True when the item is gone, also when there was none.
  [[nodiscard]] bool remove(std::string_view service, std::string_view account);

 private:
  [[nodiscard]] static std::string cacheKey(std::string_view service, std::string_view account);

  KeyStore& store_;
  std::mutex lock_;
  std::map<std::string, std::string, std::less<>> memory_;
};

}  // namespace corvane
