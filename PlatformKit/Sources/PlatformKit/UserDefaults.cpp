/*
 * Keeps settings in an in-memory map backed by one JSON file. The constructor loads the file;
 * lookups then read only the map, while set and remove change it and rewrite the whole file, or
 * leave that to the last open WriteBatch. The map and the batch state are guarded by mutex_, which
 * is released before a change is announced. A file that cannot be read or decoded is moved aside,
 * and if that fails, writes are refused so that it is not overwritten.
 */
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include <PlatformKit/Detail/PropertyJson.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane {
namespace {

// Searches nested arrays and dictionaries too, since one NaN or infinity at any depth has no JSON
// form.
bool holdsNonFiniteReal(const PropertyValue& value) {
  if (const double* real = value.real()) {
    return !std::isfinite(*real);
  }
  if (const auto* elements = value.array()) {
    for (const PropertyValue& element : *elements) {
      if (holdsNonFiniteReal(element)) {
        return true;
      }
    }
  }
  if (const auto* members = value.dictionary()) {
    for (const auto& [key, member] : *members) {
      if (holdsNonFiniteReal(member)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

UserDefaults::UserDefaults(std::string filePath, NotificationCenter& notifications)
    : filePath_(std::move(filePath)), notifications_(notifications) {
  load();
}

UserDefaults& UserDefaults::standard() {
  static UserDefaults defaults(
      Path::appendingComponent(PlatformContext::shared().configHome, "Corvane/defaults.json"),
      NotificationCenter::shared());
  return defaults;
}

// A missing file is a normal first start: no values and no error. For any other failure the map
// stays empty and loadError_ is set before setAside runs, which persistLocked relies on when it
// refuses to write.
void UserDefaults::load() {
  Result<std::string> content = FileSystem::readFile(filePath_);
  if (!content) {
    if (content.error().code == ENOENT) {
      return;
    }
    loadError_ = content.error();
  } else if (Result<PropertyValue::Dictionary> decoded = Detail::decodePropertyJson(*content)) {
    values_ = std::move(*decoded);
    return;
  } else {
    loadError_ = decoded.error();
  }
  keepsUnreadableFile_ = !setAside();
}

// Returns true once the old path is free to be written. Names run ".corrupt", ".corrupt-2" and so
// on; a taken name moves on to the next number, and any other error, or running out of numbers,
// gives false.
bool UserDefaults::setAside() {
  // Each earlier reset keeps its own file.
  constexpr int attempts = 1000;
  for (int number = 1; number <= attempts; ++number) {
    const std::string aside =
        filePath_ + ".corrupt" + (number == 1 ? "" : "-" + std::to_string(number));
    if (::renameat2(AT_FDCWD, filePath_.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      setAsidePath_ = aside;
      return true;
    }
    // A file system without RENAME_NOREPLACE: a new link never replaces a name either, and once
    // the copy has its name, a write over the old one loses nothing.
    if (errno == EINVAL && ::link(filePath_.c_str(), aside.c_str()) == 0) {
      ::unlink(filePath_.c_str());
      setAsidePath_ = aside;
      return true;
    }
    // If the link was tried, errno now comes from it, so a name clash there also leads to the next
    // number.
    if (errno == ENOENT) {
      // Gone already (another process moved it): nothing left to write over.
      return true;
    }
    if (errno != EEXIST) {
      return false;
    }
  }
  return false;
}

std::optional<PlatformError> UserDefaults::loadError() const {
  std::lock_guard lock(mutex_);
  return loadError_;
}

std::optional<std::string> UserDefaults::setAsidePath() const {
  std::lock_guard lock(mutex_);
  return setAsidePath_;
}

// Tells an absent key from a value that read rejects. The result is copied out under the lock, so
// later changes to the map do not affect it.
template <typename T, typename Read>
UserDefaults::Lookup<T> UserDefaults::lookup(std::string_view key, Read read) const {
  std::lock_guard lock(mutex_);
  const auto found = values_.find(key);
  if (found == values_.end()) {
    return Unexpected(LookupError::missing);
  }
  std::optional<T> value = read(found->second);
  if (!value) {
    return Unexpected(LookupError::wrongType);
  }
  return std::move(*value);
}

UserDefaults::Lookup<bool> UserDefaults::boolean(std::string_view key) const {
  return lookup<bool>(key, [](const PropertyValue& value) -> std::optional<bool> {
    return value.boolean() ? std::optional(*value.boolean()) : std::nullopt;
  });
}

UserDefaults::Lookup<std::int64_t> UserDefaults::integer(std::string_view key) const {
  return lookup<std::int64_t>(key, [](const PropertyValue& value) -> std::optional<std::int64_t> {
    return value.integer() ? std::optional(*value.integer()) : std::nullopt;
  });
}

UserDefaults::Lookup<double> UserDefaults::real(std::string_view key) const {
  return lookup<double>(key, [](const PropertyValue& value) -> std::optional<double> {
    // Whole numbers are accepted as reals. Beyond 2^53 the conversion may round: 9007199254740993
    // becomes 9007199254740992.
    if (value.integer()) {
      return static_cast<double>(*value.integer());
    }
    return value.real() ? std::optional(*value.real()) : std::nullopt;
  });
}

UserDefaults::Lookup<std::string> UserDefaults::string(std::string_view key) const {
  return lookup<std::string>(key, [](const PropertyValue& value) -> std::optional<std::string> {
    return value.string() ? std::optional(*value.string()) : std::nullopt;
  });
}

UserDefaults::Lookup<std::vector<std::string>> UserDefaults::stringList(
    std::string_view key) const {
  return lookup<std::vector<std::string>>(
      key, [](const PropertyValue& value) { return value.stringList(); });
}

UserDefaults::Lookup<PropertyValue::Data> UserDefaults::data(std::string_view key) const {
  return lookup<PropertyValue::Data>(
      key, [](const PropertyValue& value) -> std::optional<PropertyValue::Data> {
        return value.data() ? std::optional(*value.data()) : std::nullopt;
      });
}

UserDefaults::Lookup<PropertyValue::Dictionary> UserDefaults::dictionary(
    std::string_view key) const {
  return lookup<PropertyValue::Dictionary>(
      key, [](const PropertyValue& value) -> std::optional<PropertyValue::Dictionary> {
        return value.dictionary() ? std::optional(*value.dictionary()) : std::nullopt;
      });
}

std::optional<PropertyValue> UserDefaults::object(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const auto found = values_.find(key);
  return found == values_.end() ? std::nullopt : std::optional(found->second);
}

// Rejects the value before touching the map. After that the new value stays in force and is
// announced even when writing fails, so an error here means "not saved", not "not set".
Status UserDefaults::set(std::string_view key, PropertyValue value) {
  if (holdsNonFiniteReal(value)) {
    return Unexpected(PlatformError::posix(EINVAL, "a non-finite number cannot be stored"));
  }
  Status written;
  {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
    written = persistOrDeferLocked();
  }
  // Posted outside the lock, so an observer that runs during the post can use these settings
  // without waiting on mutex_.
  postChange(key);
  return written;
}

Status UserDefaults::remove(std::string_view key) {
  Status written;
  {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    // Removing an absent key neither writes the file nor posts a notification.
    if (found == values_.end()) {
      return {};
    }
    values_.erase(found);
    written = persistOrDeferLocked();
  }
  postChange(key);
  return written;
}

// Batches are counted per UserDefaults object, not per thread: while one is open, changes made
// from other threads are deferred too. The object must outlive the batch.
UserDefaults::WriteBatch::WriteBatch(UserDefaults& defaults) : defaults_(defaults) {
  std::lock_guard lock(defaults_.mutex_);
  ++defaults_.openBatches_;
}

UserDefaults::WriteBatch::~WriteBatch() {
  std::lock_guard lock(defaults_.mutex_);
  // Only the last batch to close writes, and only if something changed: three set calls inside two
  // nested batches cause one write. The exchange clears the flag for the next batch.
  if (--defaults_.openBatches_ == 0 && std::exchange(defaults_.writeDeferred_, false)) {
    // Nobody is left to be told of a failure: the values stay in force, as after any failed write.
    (void)defaults_.persistLocked();
  }
}

Status UserDefaults::persistOrDeferLocked() {
  // A file kept unreadable refuses the write now, as it would when the batch closes.
  if (openBatches_ > 0 && !keepsUnreadableFile_) {
    // Success here means only that the change is in memory; the file is written when the last
    // batch closes.
    writeDeferred_ = true;
    return {};
  }
  return persistLocked();
}

// The caller must hold mutex_, as the whole map is encoded here. The folder is created first
// because it may not exist before the first save.
Status UserDefaults::persistLocked() const {
  if (keepsUnreadableFile_) {
    return Unexpected(PlatformError::posix(EEXIST, "not written over the unreadable settings file")
                          .causedBy(*loadError_));
  }
  if (Status folder = FileSystem::createDirectories(Path::deletingLastComponent(filePath_));
      !folder) {
    return folder;
  }
  return FileSystem::writeAtomically(filePath_, Detail::encodePropertyJson(values_));
}

void UserDefaults::postChange(std::string_view key) const {
  notifications_.post(std::string(didChangeNotification),
                      {{std::string(changedKeyUserInfoKey), std::any(std::string(key))}});
}

}  // namespace corvane
