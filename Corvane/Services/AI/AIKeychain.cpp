/*
 * Reads, writes and removes secrets through a key store, with a map in memory in front of it. The
 * lock guards the map alone and is released during store calls, so a slow store does not hold up
 * cache hits. A value enters the map after the store has succeeded, so a failed write leaves the
 * earlier entry in place.
 */
#include "Services/AI/AIKeychain.hpp"

#include <PlatformKit/Text.hpp>

namespace corvane {

// The separator keeps pairs apart that would otherwise join to the same text, such as "ab" with
// "c" and "a" with "bc".
std::string AIKeychain::cacheKey(std::string_view service, std::string_view account) {
  return std::string(service) + "\x1E" + std::string(account);
}

KeyStore::ReadResult AIKeychain::read(std::string_view service, std::string_view account) {
  const std::string key = cacheKey(service, account);
  {
    std::lock_guard guard(lock_);
    if (const auto cached = memory_.find(key); cached != memory_.end()) {
      return {cached->second, KeyStore::success};
    }
  }
  KeyStore::ReadResult result = store_.read(service, account);
  if (result.status != KeyStore::success) {
    return {std::nullopt, result.status};
  }
  // Missing or non-UTF-8 data is reported as success without a value and is not cached.
  if (!result.value || !Text::isValidUTF8(*result.value)) {
    return {std::nullopt, KeyStore::success};
  }
  std::lock_guard guard(lock_);
  memory_.insert_or_assign(key, *result.value);
  return result;
}

bool AIKeychain::set(std::string_view value, std::string_view service, std::string_view account) {
  const std::string key = cacheKey(service, account);
  {
    std::lock_guard guard(lock_);
    if (const auto cached = memory_.find(key); cached != memory_.end() && cached->second == value) {
      return true;
    }
  }
  if (store_.write(service, account, value) != KeyStore::success) {
    return false;
  }
  std::lock_guard guard(lock_);
  memory_.insert_or_assign(key, std::string(value));
  return true;
}

bool AIKeychain::remove(std::string_view service, std::string_view account) {
  {
    // Dropped before the store call, so the next read after a failed removal asks the store again.
    std::lock_guard guard(lock_);
    if (const auto cached = memory_.find(cacheKey(service, account)); cached != memory_.end()) {
      memory_.erase(cached);
    }
  }
  const KeyStore::Status status = store_.remove(service, account);
  return status == KeyStore::success || status == KeyStore::itemNotFound;
}

}  // namespace corvane
