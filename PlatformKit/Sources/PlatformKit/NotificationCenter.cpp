/*
 * Delivers notifications to observers by name, through one channel for each name, created on the
 * first registration. The mutex guards the map of channels, while connecting and emitting happen
 * after it is released.
 */
#include <PlatformKit/NotificationCenter.hpp>

namespace corvane {

NotificationCenter& NotificationCenter::shared() {
  static NotificationCenter center;
  return center;
}

std::shared_ptr<NotificationCenter::Channel> NotificationCenter::channel(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto& entry = channels_[name];
  if (!entry) {
    entry = std::make_shared<Channel>();
  }
  return entry;
}

Connection NotificationCenter::addObserver(std::string name, Observer observer) {
  return channel(name)->connect(std::move(observer));
}

void NotificationCenter::post(const Notification& notification) const {
  std::shared_ptr<Channel> observers;
  {
    std::lock_guard lock(mutex_);
    // Uses find so that posting a name nobody has registered for creates no channel.
    const auto entry = channels_.find(notification.name);
    if (entry == channels_.end()) {
      return;
    }
    observers = entry->second;
  }
  // With the lock released, an observer may post or register in turn.
  observers->emit(notification);
}

void NotificationCenter::post(std::string name, std::map<std::string, std::any> userInfo) const {
  post(Notification{std::move(name), std::move(userInfo)});
}

}  // namespace corvane
