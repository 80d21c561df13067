/*
 * Works out the machine's identity in two passes: a quick one that answers the caller, and a
 * thorough one on refreshQueue_ that may correct it later. Both build the same three texts from
 * firmware, model tables and processor brand, and differ only in whether the built-in display may
 * be asked for its size. lock_ guards the cache and the started flag, callbackLock_ the callback;
 * neither is held while files or user defaults are read or written. resolve() fills the cache
 * before it starts the refresh, and the refresh relies on that order to tell whether its answer is
 * new.
 */
#include <array>

#include <nlohmann/json.hpp>

#include <MonitorKit/Hardware/BuiltInDisplay.hpp>
#include <MonitorKit/Hardware/DmiIdentity.hpp>
#include <MonitorKit/Hardware/MacHardwareIdentity.hpp>
#include <MonitorKit/Processor/ProcessorBrand.hpp>
#include <PlatformKit/OperatingSystemRelease.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

constexpr std::string_view unknownFieldText = "\u2014";

// Identifiers of 14-inch and 16-inch portables, matched whole.
constexpr std::array<std::string_view, 14> fourteenInch = {
    "MacBookPro18,3", "MacBookPro18,4", "Mac14,5", "Mac14,9", "Mac15,3", "Mac15,6", "Mac15,8",
    "Mac15,10",       "Mac16,1",        "Mac16,6", "Mac16,8", "Mac17,2", "Mac17,7", "Mac17,9"};
constexpr std::array<std::string_view, 13> sixteenInch = {
    "MacBookPro16,1", "MacBookPro16,4", "MacBookPro18,1", "MacBookPro18,2", "Mac14,6",
    "Mac14,10",       "Mac15,7",        "Mac15,9",        "Mac15,11",       "Mac16,5",
    "Mac16,7",        "Mac17,6",        "Mac17,8"};

// Compares whole identifiers; a prefix test would let "Mac15,1" match "Mac15,10".
template <std::size_t Count>
bool contains(const std::array<std::string_view, Count>& table, std::string_view value) {
  return std::find(table.begin(), table.end(), value) != table.end();
}

}  // namespace

// Looks up nothing about the machine yet; that waits for the first resolve().
MacHardwareIdentity::MacHardwareIdentity(SystemRoots roots, UserDefaults& defaults,
                                         MainQueue& mainQueue)
    : roots_(std::move(roots)), defaults_(defaults), mainQueue_(mainQueue) {}

MacHardwareIdentity::~MacHardwareIdentity() = default;

// The local static is built on the first call, once even if several threads arrive together, so
// all users share one cache and one refresh.
MacHardwareIdentity& MacHardwareIdentity::shared() {
  static MacHardwareIdentity identity(SystemRoots::machine(), UserDefaults::standard(),
                                      MainQueue::shared());
  return identity;
}

// Takes the maker's name off in any case: "APPLE M2 Pro" gives "M2 Pro", while "Applesauce" stays
// whole because its sixth character is not a blank.
std::string MacHardwareIdentity::shortChip(std::string_view brand) {
  std::string text = Text::trimmingWhitespaceAndNewlines(brand);
  const std::string prefix = Text::lowercased(text.substr(0, 6));
  // "apple " alone is trimmed to "apple" before the prefix is looked at: it names no chip either.
  if (prefix == "apple " || prefix == "apple") {
    // erase() stops at the end of the text, so a bare "Apple" of five characters becomes empty and
    // ends as the dash below.
    text.erase(0, 6);
  }
  return text.empty() ? std::string(unknownFieldText) : text;
}

std::optional<std::string> MacHardwareIdentity::fallbackInches(std::string_view modelID) {
  if (contains(fourteenInch, modelID)) {
    return "14";
  }
  if (contains(sixteenInch, modelID)) {
    return "16";
  }
  return std::nullopt;
}

// The order matters: "MacBook" is also a prefix of the Pro and Air identifiers, so it has to be
// tested after them. Identifiers of the plain "Mac14,5" kind name no family; they are recognised
// through the screen-size tables, and one outside them, such as "Mac14,2", gives nothing.
std::optional<std::string> MacHardwareIdentity::productFamily(std::string_view modelID) {
  if (modelID.starts_with("MacBookPro") || fallbackInches(modelID)) {
    return "MacBook Pro";
  }
  if (modelID.starts_with("MacBookAir")) {
    return "MacBook Air";
  }
  if (modelID.starts_with("MacBook")) {
    return "MacBook";
  }
  if (modelID.starts_with("Macmini") || modelID.starts_with("MacMini")) {
    return "Mac mini";
  }
  if (modelID.starts_with("iMac")) {
    return "iMac";
  }
  if (modelID.starts_with("MacPro")) {
    return "Mac Pro";
  }
  return std::nullopt;
}

// An empty size counts as none, so no stray separator or inch mark follows the family.
std::string MacHardwareIdentity::formatDisplayModel(std::string_view family,
                                                    const std::optional<std::string>& inches) {
  if (inches && !inches->empty()) {
    return std::string(family) + " \u00b7 " + *inches + "\"";
  }
  return std::string(family);
}

std::optional<std::string> MacHardwareIdentity::machineModelID() const {
  return DmiIdentity::modelIdentifier(roots_);
}

// Looked up afresh on each call, because loadPersisted() compares it with the stored record. Where
// the firmware gives no identifier, the system's name takes its place, so a change of that name
// also voids the record.
std::string MacHardwareIdentity::modelID() const {
  if (std::optional<std::string> model = machineModelID()) {
    return *model;
  }
  return systemName();
}

std::string MacHardwareIdentity::systemName() const {
  return OperatingSystemRelease::read(roots_.etc)
      .shortName()
      .value_or(std::string(OperatingSystemRelease::defaultName));
}

std::string MacHardwareIdentity::machineName(const std::string& modelID) const {
  if (std::optional<std::string> family = productFamily(modelID)) {
    return *family;
  }
  if (std::optional<std::string> model = DmiIdentity::hostModel(roots_)) {
    return *model;
  }
  return systemName();
}

// The processor's own brand wins; the identifier is consulted only without one. The dash returned
// at the end passes through shortChip() unchanged.
std::string MacHardwareIdentity::chipSource(const std::string& modelID) const {
  if (auto brand = ProcessorBrand::read(roots_)) {
    return *brand;
  }
  if (modelID.starts_with("MacBookPro18")) {
    if (modelID.ends_with(",1") || modelID.ends_with(",2")) {
      return "M1 Pro";
    }
    if (modelID.ends_with(",3") || modelID.ends_with(",4")) {
      return "M1 Max";
    }
  }
  return std::string(unknownFieldText);
}

// Leaves out the built-in display, so a model outside the size tables gets its name without a size
// until the refresh has run.
MacHardwareIdentity::Result MacHardwareIdentity::resolveFast() const {
  const std::string model = modelID();
  return Result{
      .modelID = model,
      .displayModel = formatDisplayModel(machineName(model), fallbackInches(model)),
      .displayChip = shortChip(chipSource(model)),
  };
}

// Runs on the refresh queue. Unlike resolve(), it replaces whatever is cached, since its answer is
// the more complete one.
MacHardwareIdentity::Result MacHardwareIdentity::resolveFullAndStore() {
  const std::string model = modelID();
  std::optional<std::string> inches = fallbackInches(model);
  // The tables win over the measured size; the display is asked only for models they do not list.
  if (!inches) {
    inches = BuiltInDisplay::inches(roots_);
  }
  Result result{
      .modelID = model,
      .displayModel = formatDisplayModel(machineName(model), inches),
      .displayChip = shortChip(chipSource(model)),
  };
  {
    std::lock_guard lock(lock_);
    cache_ = result;
  }
  persist(result);
  return result;
}

// Each caller gets a copy, so a later refresh cannot change a result already handed out.
MacHardwareIdentity::Result MacHardwareIdentity::resolve() {
  std::optional<Result> answer;
  {
    std::lock_guard lock(lock_);
    answer = cache_;
  }
  if (!answer) {
    // Done without the lock, so two first callers may both get here and do the same work; the
    // check below settles which answer counts.
    std::optional<Result> found = loadPersisted();
    const bool quick = !found;
    if (quick) {
      found = resolveFast();
    }
    {
      std::lock_guard lock(lock_);
      // Another thread may have filled the cache meanwhile, perhaps with the thorough answer.
      // Keeping that one means it is not replaced by a quicker, poorer one, and this caller
      // returns it too.
      if (!cache_) {
        cache_ = found;
      }
      answer = cache_;
    }
    // A record that was loaded is already in the defaults; a quick answer is not.
    if (quick) {
      persist(*answer);
    }
  }
  startBackgroundRefresh();
  return *answer;
}

void MacHardwareIdentity::startBackgroundRefresh() {
  {
    std::lock_guard lock(lock_);
    // Sets the flag and reads its old value under one lock, so among several callers exactly one
    // posts the task. The flag is never reset.
    if (std::exchange(backgroundRefreshStarted_, true)) {
      return;
    }
  }
  refreshQueue_.post([this] {
    std::optional<Result> before;
    {
      std::lock_guard lock(lock_);
      // Must be copied before the thorough pass, which overwrites the cache; afterwards there
      // would be nothing left to compare with.
      before = cache_;
    }
    if (resolveFullAndStore() == before) {
      return;
    }
    std::function<void()> callback;
    {
      std::lock_guard lock(callbackLock_);
      // Copied under its lock and run later from the main queue, so the callback may itself call
      // setOnIdentityUpdated() without a deadlock.
      callback = onIdentityUpdated_;
    }
    if (callback) {
      mainQueue_.post(std::move(callback));
    }
  });
}

// Calls resolve() even for a foreign identifier, so it can start the refresh as well. On another
// machine, "Mac14,5" gives MacBook Pro · 14" from the tables alone, and an identifier without a
// family comes back as it is.
std::string MacHardwareIdentity::marketingName(std::string_view modelID) {
  const Result current = resolve();
  if (modelID.empty() || modelID == current.modelID) {
    return current.displayModel;
  }
  const std::optional<std::string> family = productFamily(modelID);
  return family ? formatDisplayModel(*family, fallbackInches(modelID)) : std::string(modelID);
}

void MacHardwareIdentity::setOnIdentityUpdated(std::function<void()> callback) {
  std::lock_guard lock(callbackLock_);
  onIdentityUpdated_ = std::move(callback);
}

// Queues an empty task and waits for it. Tasks run in turn, so a refresh posted earlier has ended
// by then.
void MacHardwareIdentity::waitForRefresh() {
  refreshQueue_.submit([] {}).get();
}

// Accepts a record whole or not at all: a missing or empty text, a value of another type or a
// different model identifier sends resolve() to the quick answer.
std::optional<MacHardwareIdentity::Result> MacHardwareIdentity::loadPersisted() const {
  const auto data = defaults_.data(defaultsKey);
  if (!data) {
    return std::nullopt;
  }
  // With exceptions switched off, malformed text gives a discarded value, which fails the object
  // test below instead of throwing.
  const nlohmann::json object = nlohmann::json::parse(data->begin(), data->end(), nullptr, false);
  if (!object.is_object()) {
    return std::nullopt;
  }
  std::array<std::string, 3> fields;
  const std::array<const char*, 3> keys = {"modelID", "displayModel", "displayChip"};
  // Has to come before the get<std::string>() calls, which throw on a value that is not a text.
  for (const auto& [key, value] : object.items()) {
    if (!value.is_string()) {
      return std::nullopt;  // only an object of texts is a stored identity
    }
  }
  for (std::size_t index = 0; index < keys.size(); ++index) {
    const auto found = object.find(keys[index]);
    if (found == object.end() || found->get<std::string>().empty()) {
      return std::nullopt;
    }
    fields[index] = found->get<std::string>();
  }
  if (fields[0] != modelID()) {
    return std::nullopt;  // stored on another machine, or the identifier changed
  }
  // Filled by position, so `keys` above must keep the order of Result's members.
  return Result{fields[0], fields[1], fields[2]};
}

void MacHardwareIdentity::persist(const Result& result) {
  const nlohmann::json object = {
      {"modelID", result.modelID},
      {"displayModel", result.displayModel},
      {"displayChip", result.displayChip},
  };
  // Firmware texts need not be valid UTF-8, on which dump() throws by default; the replace handler
  // substitutes the bad bytes. The outcome of storing is ignored, as the cache already holds the
  // answer.
  const std::string text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  (void)defaults_.set(defaultsKey, PropertyValue::Data(text.begin(), text.end()));
}

}  // namespace corvane
