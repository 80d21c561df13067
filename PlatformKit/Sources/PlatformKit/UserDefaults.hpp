// The user's preferences: typed values by key, kept in one JSON file that is replaced atomically
// on every write. Every write posts `didChangeNotification` naming the key, because caches
// elsewhere stay coherent by observing it. Any thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/Expected.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/PlatformError.hpp>
#include <PlatformKit/PropertyValue.hpp>

namespace corvane {

class UserDefaults {
 public:
  static constexpr std::string_view didChangeNotification = "UserDefaultsDidChange";
  // User-info key of the notification: the changed key as a std::string.
  static constexpr std::string_view changedKeyUserInfoKey = "key";

  enum class LookupError { missing, wrongType };
  template <typename T>
  using Lookup = Expected<T, LookupError>;

  // Loads `filePath` if it exists. A file that cannot be read or parsed is moved aside to the
  // first free name of `filePath` + ".corrupt", ".corrupt-2", ".corrupt-3"… (never over an earlier
  // one) and the defaults start empty; when it cannot be moved, it stays and no write replaces
  // it. Notifications go to `notifications`, which must outlive this object.
  UserDefaults(std::string filePath, NotificationCenter& notifications);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The application's defaults: $XDG_CONFIG_HOME/Corvane/defaults.json.
  [[nodiscard]] static UserDefaults& standard();

  // While a batch is open, changes take effect and are announced at once but the file is written
  // once, when the last open batch closes: a start that stores a handful of first-run values pays
  // for one atomic replacement instead of one each. Changes made inside a batch are lost if the
  // process dies before it closes.
  class WriteBatch {
   public:
    explicit WriteBatch(UserDefaults& defaults);
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
    ~WriteBatch();

   private:
    UserDefaults& defaults_;
  };

  // Typed reads. A value of another kind is `wrongType`, never a silent default. `real` also
  // accepts an integer.
  [[nodiscard]] Lookup<bool> boolean(std::string_view key) const;
  [[nodiscard]] Lookup<std::int64_t> integer(std::string_view key) const;
  [[nodiscard]] Lookup<double> real(std::string_view key) const;
  [[nodiscard]] Lookup<std::string> string(std::string_view key) const;
  [[nodiscard]] Lookup<std::vector<std::string>> stringList(std::string_view key) const;
  [[nodiscard]] Lookup<PropertyValue::Data> data(std::string_view key) const;
  [[nodiscard]] Lookup<PropertyValue::Dictionary> dictionary(std::string_view key) const;
  [[nodiscard]] std::optional<PropertyValue> object(std::string_view key) const;

  // Stores `value` and writes the file (when the last open batch closes, inside one). The value
  // stays in force for this process even when the write fails; the failure is returned. Non-finite
  // reals cannot be stored.
  Status set(std::string_view key, PropertyValue value);
  Status remove(std::string_view key);

  [[nodiscard]] const std::string& filePath() const { return filePath_; }
  // Why the file could not be loaded, when it could not.
  [[nodiscard]] std::optional<PlatformError> loadError() const;
  // Where the file that could not be loaded was kept, when it was moved aside.
  [[nodiscard]] std::optional<std::string> setAsidePath() const;

 private:
  template <typename T, typename Read>
  Lookup<T> lookup(std::string_view key, Read read) const;
  void load();
  // Moves the unreadable file out of the way of later writes; true when it is gone from there.
  bool setAside();
  Status persistLocked() const;
  // Writes the file now, or marks it for the close of the open batches.
  Status persistOrDeferLocked();
  void postChange(std::string_view key) const;

  std::string filePath_;
  NotificationCenter& notifications_;
  mutable std::mutex mutex_;
  PropertyValue::Dictionary values_;
  std::optional<PlatformError> loadError_;
  std::optional<std::string> setAsidePath_;
  // An unreadable file that could not be moved is kept as it is: nothing is written over it.
  bool keepsUnreadableFile_ = false;
  int openBatches_ = 0;
  bool writeDeferred_ = false;
};

}  // namespace corvane
