/*
 * Carries an address from an echo reply to a confirmed, located and saved record. fetchIfDue sends
 * the request, and its reply runs through handleEchoReply and handleCandidate. A change confirmed
 * there without a cached place goes on to fetchGeoIfNeeded, fetchGeoFromProviders and
 * applyGeoResult. These steps release the lock between them, so the generation and the switch are
 * checked again where state is about to change. State is changed and copied into a snapshot under
 * the lock, and the snapshot is saved after release. Methods ending in Locked expect the caller to
 * hold lock_, which cannot be taken twice by one thread.
 */
#include <stdexcept>

#include <MonitorKit/Network/CountryFlag.hpp>
#include <MonitorKit/Network/PublicAddressLookup.hpp>

namespace corvane {
namespace {

// 65,536 bytes, ample for a reply that should hold one address as text.
constexpr std::uint64_t maximumEchoBytes = 64 * 1024;
constexpr std::uint64_t maximumGeolocationBytes = 1024 * 1024;

// Checked before any member is built from them.
PublicAddressLookup::Dependencies&& checked(PublicAddressLookup::Dependencies&& dependencies) {
  if (!dependencies.historyStore) {
    throw std::invalid_argument("PublicAddressLookup: no history store");
  }
  if (!dependencies.clock) {
    throw std::invalid_argument("PublicAddressLookup: no clock");
  }
  // Nothing is moved here: the caller gets its own object back as an rvalue reference.
  return std::move(dependencies);
}

}  // namespace

// http_ is declared first in the class, so its initialiser, and with it the check, runs before the
// others. The later initialisers can still move out of dependencies because checked() leaves the
// object intact.
PublicAddressLookup::PublicAddressLookup(Dependencies dependencies)
    : http_(checked(std::move(dependencies)).http),
      defaults_(dependencies.defaults),
      historyStore_(std::move(dependencies.historyStore)),
      services_(std::move(dependencies.services)),
      clock_(std::move(dependencies.clock)) {}

bool PublicAddressLookup::isEnabled() const {
  // A default that yields no boolean counts as off. lock_ is not taken here, which lets the other
  // methods call this while they hold it.
  return services_.isAvailable() && defaults_.boolean(defaultsKey).valueOr(false);
}

void PublicAddressLookup::requestStarted() {
  std::lock_guard lock(lock_);
  ++requestsOut_;
}

// Balances one increment from requestStarted or fetchIfDue. Reply handlers call it last, after any
// follow-up request has been counted.
void PublicAddressLookup::requestEnded() {
  {
    std::lock_guard lock(lock_);
    --requestsOut_;
  }
  requestsChanged_.notify_all();
}

// Must not be called from a reply handler: the handler's own request is still counted, so the wait
// would never end. Requests outdated by a raised generation count as well until their replies
// arrive.
void PublicAddressLookup::waitForRequests() {
  std::unique_lock lock(lock_);
  requestsChanged_.wait(lock, [this] { return requestsOut_ == 0; });
}

// Call without lock_, since this is the file operation. The sequence tells the store which state
// the record belongs to, as two threads may reach this point in either order.
void PublicAddressLookup::save(DiskSnapshot snapshot) {
  historyStore_->save(std::move(snapshot.record), snapshot.sequence);
}

PublicAddressLookup::DiskSnapshot PublicAddressLookup::diskSnapshotLocked() {
  return DiskSnapshot{
      .record =
          IPPublicHistoryDisk{
              .confirmedPublicIP = state_.confirmedPublicIP,
              .confirmedSince = state_.confirmedSince,
              .currentCity = state_.city,
              .currentCountry = state_.country,
              .currentCountryCode = state_.countryCode,
              .entries = state_.ipHistory,
              .geoCache = geoCache_,
          },
      .sequence = historyStore_->takeSequence(),
  };
}

// With clearDisk false, the history and the place cache stay in memory. The half-confirmed address
// goes in both cases, so an earlier hit cannot count towards a later confirmation.
void PublicAddressLookup::clearStateLocked(bool clearDisk) {
  state_.confirmedPublicIP.reset();
  state_.confirmedSince.reset();
  state_.city.reset();
  state_.country.reset();
  state_.countryCode.reset();
  pendingPublicIP_.reset();
  pendingHits_ = 0;
  if (clearDisk) {
    state_.ipHistory.clear();
    geoCache_.clear();
  }
}

void PublicAddressLookup::restore() {
  if (!isEnabled()) {
    std::lock_guard lock(lock_);
    clearStateLocked(false);
    return;
  }
  // Loaded before the lock is taken, to keep file access outside it.
  IPPublicHistoryDisk record = historyStore_->load();
  std::lock_guard lock(lock_);
  state_.confirmedPublicIP = record.confirmedPublicIP;
  state_.confirmedSince = record.confirmedSince;
  state_.city = record.currentCity;
  state_.country = record.currentCountry;
  state_.countryCode = CountryFlag::storedCode(record.currentCountryCode, record.currentCountry);
  state_.ipHistory = std::move(record.entries);
  geoCache_ = std::move(record.geoCache);
  // Gaps in the stored place are filled from the cache entry of the same address; values the
  // record already holds win.
  if (state_.confirmedPublicIP) {
    if (const auto found = geoCache_.find(*state_.confirmedPublicIP); found != geoCache_.end()) {
      const IPGeoCacheEntry& cached = found->second;
      if (!state_.city) {
        state_.city = cached.city;
      }
      if (!state_.country) {
        state_.country = cached.country;
      }
      if (!state_.countryCode) {
        state_.countryCode = cached.countryCode ? cached.countryCode
                                                : CountryFlag::codeFromCountryName(cached.country);
      }
    }
  }
  // Entries stored with a country but no code get one derived from the name. This changes memory
  // and reaches the file with the next snapshot.
  for (IPHistoryEntry& entry : state_.ipHistory) {
    if (entry.country && !entry.countryCode) {
      entry.countryCode = CountryFlag::codeFromCountryName(entry.country);
    }
  }
}

void PublicAddressLookup::fetchIfDue() {
  if (!isEnabled()) {
    return;
  }
  const Clock::WallTime now = clock_->now();
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(lock_);
    // With the last ask at second 100, a call at second 119 returns and one at second 120 goes
    // through.
    if (lastPublicFetch_ + fetchMinInterval > now || isFetchingPublic_) {
      return;
    }
    // Set when asking, not when answered, so a failed request also waits out the interval.
    lastPublicFetch_ = now;
    isFetchingPublic_ = true;
    generation = generation_;
    // Counted directly, because requestStarted would lock lock_ a second time.
    ++requestsOut_;
  }
  http_.send({.url = services_.echoURL + "/", .maximumBodyBytes = maximumEchoBytes},
             [weak = weak_from_this(), generation](Result<HttpResponse> reply) {
               if (const auto self = weak.lock()) {
                 self->handleEchoReply(reply, generation);
                 self->requestEnded();
               }
             });
}

void PublicAddressLookup::handleEchoReply(const Result<HttpResponse>& reply,
                                          std::uint64_t generation) {
  bool wanted = false;
  {
    // An early check that spares parsing an outdated reply. handleCandidate repeats it, since the
    // lock is released in between.
    std::lock_guard lock(lock_);
    wanted = generation == generation_ && isEnabled();
  }
  if (wanted && reply) {
    if (const std::optional<std::string> candidate =
            PublicAddressReplies::candidateAddress(*reply)) {
      handleCandidate(*candidate, generation);
    }
  }
  std::lock_guard lock(lock_);
  isFetchingPublic_ = false;
}

void PublicAddressLookup::handleCandidate(const std::string& candidate, std::uint64_t generation) {
  std::optional<DiskSnapshot> snapshot;
  bool lookupWanted = false;
  {
    std::lock_guard lock(lock_);
    if (generation != generation_ || !isEnabled()) {
      return;
    }
    const Clock::WallTime now = clock_->now();
    // An empty optional equals no string, so before the first confirmation this branch is not
    // taken. Seeing the confirmed address again also discards a pending rival: with A confirmed,
    // the replies B, A, B leave B at one hit.
    if (candidate == state_.confirmedPublicIP) {
      pendingPublicIP_.reset();
      pendingHits_ = 0;
      if (const auto found = geoCache_.find(candidate); found != geoCache_.end()) {
        const IPGeoCacheEntry cached = found->second;
        if (!state_.city) {
          state_.city = cached.city;
        }
        if (!state_.country) {
          state_.country = cached.country;
        }
        if (!state_.countryCode) {
          state_.countryCode = cached.countryCode
                                   ? cached.countryCode
                                   : CountryFlag::codeFromCountryName(
                                         cached.country ? cached.country : state_.country);
        }
        // Completes a cache entry that lacks a code, so the next restore finds it. updatedAt is
        // carried over because no new answer was received, and the entry must not look fresher
        // than it is.
        if (!cached.countryCode && state_.countryCode) {
          found->second = IPGeoCacheEntry::make({
              .city = cached.city ? cached.city : state_.city,
              .country = cached.country ? cached.country : state_.country,
              .countryCode = state_.countryCode,
              .updatedAt = cached.updatedAt,
          });
          snapshot = diskSnapshotLocked();
        } else if (!state_.city || !state_.country) {
          snapshot = diskSnapshotLocked();
        }
      }
      // Retries a location lookup that failed or was skipped earlier: each further reply naming
      // the confirmed address comes through here until a place is known.
      lookupWanted = !geoCache_.contains(candidate) && !state_.city && !state_.country;
    } else if (candidate == pendingPublicIP_) {
      // With confirmNeeded at 2, the first reply sets the count to 1 below, and the second raises
      // it to 2 and passes. The replies B, C, B confirm nothing, because each different address
      // restarts the count at 1.
      if (++pendingHits_ < confirmNeeded) {
        return;
      }
      // Copied before the overwrite, as the history entry needs the old address in its from field.
      const std::optional<std::string> previous = state_.confirmedPublicIP;
      state_.confirmedPublicIP = candidate;
      state_.confirmedSince = now;
      pendingPublicIP_.reset();
      pendingHits_ = 0;
      if (const auto found = geoCache_.find(candidate); found != geoCache_.end()) {
        state_.city = found->second.city;
        state_.country = found->second.country;
        state_.countryCode = found->second.countryCode
                                 ? found->second.countryCode
                                 : CountryFlag::codeFromCountryName(found->second.country);
      } else {
        // The old place belongs to the previous address and must not be shown, or recorded in the
        // entry below, for the new one.
        state_.city.reset();
        state_.country.reset();
        state_.countryCode.reset();
      }
      // Newest first. The place may still be empty here; applyGeoResult fills it in once a
      // location arrives.
      state_.ipHistory.insert(
          state_.ipHistory.begin(),
          IPHistoryEntry::make({
              .id = UUID(),
              .date = now,
              .from = previous,
              .to = candidate,
              .note = previous ? std::nullopt : std::optional<std::string>("first_confirm"),
              .city = state_.city,
              .country = state_.country,
              .countryCode = state_.countryCode,
              .interfaceName = context_.interfaceName,
              .localIPv4 = context_.localIPv4,
              .ssid = context_.ssid,
          }));
      state_.ipHistory = IPPublicHistoryStore::prune(std::move(state_.ipHistory), now);
      snapshot = diskSnapshotLocked();
      lookupWanted = !geoCache_.contains(candidate);
    } else {
      pendingPublicIP_ = candidate;
      pendingHits_ = 1;
      return;
    }
  }
  // Saved before the lookup starts, so the change is handed to the store even if no provider
  // answers.
  if (snapshot) {
    save(std::move(*snapshot));
  }
  if (lookupWanted) {
    fetchGeoIfNeeded(candidate);
  }
}

// Runs one lookup at a time; isFetchingGeo_ stays set across all providers tried. An address
// turned away here gets another chance when a later echo reply names it.
void PublicAddressLookup::fetchGeoIfNeeded(const std::string& address) {
  if (!isEnabled()) {
    return;
  }
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(lock_);
    if (isFetchingGeo_ || geoCache_.contains(address)) {
      return;
    }
    isFetchingGeo_ = true;
    generation = generation_;
  }
  std::vector<std::string> urls = services_.geoProviderURLs(address);
  if (urls.empty()) {
    std::lock_guard lock(lock_);
    isFetchingGeo_ = false;
    return;
  }
  fetchGeoFromProviders(address, std::move(urls), 0, generation);
}

// Tries urls[index] and calls itself with index + 1 after a failure. With three URLs it sends for
// 0, 1 and 2, then ends at index 3 by clearing the flag.
void PublicAddressLookup::fetchGeoFromProviders(std::string address, std::vector<std::string> urls,
                                                std::size_t index, std::uint64_t generation) {
  if (index >= urls.size()) {
    std::lock_guard lock(lock_);
    isFetchingGeo_ = false;
    return;
  }
  // Counted before sending, because the reply may be handled on another thread before send
  // returns.
  requestStarted();
  // Copies its URL now, since the list is moved into the handler below.
  HttpRequest request{
      .url = urls[index],
      .headers = {{"User-Agent", "Corvane/1.0"}},
      .timeout = services_.geolocationTimeout,
      .maximumBodyBytes = maximumGeolocationBytes,
  };
  http_.send(std::move(request), [weak = weak_from_this(), address = std::move(address),
                                  urls = std::move(urls), index,
                                  generation](Result<HttpResponse> reply) mutable {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    bool proceed = false;
    {
      std::lock_guard lock(self->lock_);
      proceed = generation == self->generation_ && self->isEnabled();
      if (!proceed) {
        self->isFetchingGeo_ = false;
      }
    }
    if (proceed) {
      const std::optional<GeoLocation> location =
          // An error page may carry a body that looks like an answer.
          reply && reply->isSuccess() && !reply->body.empty()
              ? PublicAddressReplies::parseGeoReply(reply->body)
              : std::nullopt;
      if (location) {
        self->applyGeoResult(address, *location, generation);
      } else {
        self->fetchGeoFromProviders(std::move(address), std::move(urls), index + 1, generation);
      }
    }
    // If another provider was tried, its request is already counted, so the count does not touch
    // zero between providers and waitForRequests covers the whole chain.
    self->requestEnded();
  });
}

void PublicAddressLookup::applyGeoResult(const std::string& address, const GeoLocation& location,
                                         std::uint64_t generation) {
  DiskSnapshot snapshot;
  {
    std::lock_guard lock(lock_);
    isFetchingGeo_ = false;
    if (generation != generation_ || !isEnabled()) {
      return;
    }
    const Clock::WallTime now = clock_->now();
    const std::optional<std::string> code =
        CountryFlag::storedCode(location.countryCode, location.country);
    // Cached even if the address is no longer the confirmed one; the current place below changes
    // only when it still is.
    geoCache_.insert_or_assign(address, IPGeoCacheEntry{.city = location.city,
                                                        .country = location.country,
                                                        .countryCode = code,
                                                        .updatedAt = now});
    if (address == state_.confirmedPublicIP) {
      state_.city = location.city;
      state_.country = location.country;
      state_.countryCode = code;
    }
    // Fills gaps in entries that changed to this address and leaves recorded values alone, so a
    // new answer does not rewrite past places.
    for (IPHistoryEntry& entry : state_.ipHistory) {
      if (entry.to != address) {
        continue;
      }
      if (!entry.city) {
        entry.city = location.city;
      }
      if (!entry.country) {
        entry.country = location.country;
      }
      if (!entry.countryCode) {
        entry.countryCode = code;
      }
    }
    geoCache_ = IPPublicHistoryStore::pruneGeo(std::move(geoCache_), now);
    snapshot = diskSnapshotLocked();
  }
  save(std::move(snapshot));
}

PublicAddressState PublicAddressLookup::observe(PublicAddressContext context) {
  std::lock_guard lock(lock_);
  context_ = std::move(context);
  return state_;
}

// Sends no cancellation: the replies still arrive and are recognised by their older number.
// lastPublicFetch_ is kept, so switching off and on does not shorten the 20 second interval.
void PublicAddressLookup::dropRequestsInFlight() {
  std::lock_guard lock(lock_);
  ++generation_;
  isFetchingPublic_ = false;
  isFetchingGeo_ = false;
}

void PublicAddressLookup::switchOn() {
  dropRequestsInFlight();
  restore();
}

PublicAddressState PublicAddressLookup::switchOff() {
  // Raised before clearing, so a reply handled between the two steps cannot put an address back.
  dropRequestsInFlight();
  DiskSnapshot snapshot;
  PublicAddressState state;
  {
    std::lock_guard lock(lock_);
    clearStateLocked(true);
    snapshot = diskSnapshotLocked();
    state = state_;
  }
  save(std::move(snapshot));
  return state;
}

PublicAddressState PublicAddressLookup::clearHistory() {
  DiskSnapshot snapshot;
  PublicAddressState state;
  {
    std::lock_guard lock(lock_);
    // The generation stays as it is, so a location reply still on its way is applied to the cache
    // and the current place.
    state_.ipHistory.clear();
    state_.confirmedSince = clock_->now();
    snapshot = diskSnapshotLocked();
    state = state_;
  }
  save(std::move(snapshot));
  return state;
}

}  // namespace corvane
