// In-process notifications by name. `post` calls every observer of the name synchronously on the
// posting thread, in registration order; an observer that touches interface state moves the work
// to the main queue itself.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/Signal.hpp>

namespace corvane {

struct Notification {
  std::string name;
  std::map<std::string, std::any> userInfo;

  // The user-info value under `key` when it holds a T.
  template <typename T>
  [[nodiscard]] std::optional<T> value(const std::string& key) const {
    const auto entry = userInfo.find(key);
    if (entry == userInfo.end()) {
      return std::nullopt;
    }
    if (const T* typed = std::any_cast<T>(&entry->second)) {
      return *typed;
    }
    return std::nullopt;
  }
};

class NotificationCenter {
 public:
  using Observer = std::function<void(const Notification&)>;

  NotificationCenter() = default;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // The application's centre.
  [[nodiscard]] static NotificationCenter& shared();

  // Observes notifications named `name` until the returned connection is dropped.
  [[nodiscard]] Connection addObserver(std::string name, Observer observer);

  void post(const Notification& notification) const;
  void post(std::string name, std::map<std::string, std::any> userInfo = {}) const;

 private:
  using Channel = Signal<Notification>;
  std::shared_ptr<Channel> channel(const std::string& name);

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Channel>, std::less<>> channels_;
};

}  // namespace corvane
