// The public address half of the network sampler: the echo requests, the confirmation rule, the
// history entries, the location lookups and the two commands.
#include <MonitorKit/Network/CountryFlag.hpp>
#include <MonitorKit/Network/NetworkUsageSampler.hpp>

namespace corvane {
namespace {

constexpr std::uint64_t maximumEchoBytes = 64 * 1024;
constexpr std::uint64_t maximumGeolocationBytes = 1024 * 1024;

}  // namespace

// A default without a boolean value counts as off. The setting is asked afresh on each call, so a
// request already out meets a change of it when its reply is handled.
bool NetworkUsageSampler::isPublicIPLookupEnabled() const {
  return services_.isAvailable() && defaults_.boolean(publicIPLookupDefaultsKey).valueOr(false);
}

// Replies hold this weak pointer, so a request in flight does not keep the sampler alive. The
// sampler must be owned by a shared_ptr, otherwise shared_from_this throws.
std::weak_ptr<NetworkUsageSampler> NetworkUsageSampler::weakSelf() {
  return std::static_pointer_cast<NetworkUsageSampler>(shared_from_this());
}

// Takes publicLock_ itself; maybeFetchPublicIP, which already holds the lock, raises the count
// directly instead.
void NetworkUsageSampler::requestStarted() {
  std::lock_guard lock(publicLock_);
  ++requestsOut_;
}

void NetworkUsageSampler::requestEnded() {
  {
    std::lock_guard lock(publicLock_);
    --requestsOut_;
  }
  requestsChanged_.notify_all();
}

void NetworkUsageSampler::waitForPublicAddressRequests() {
  std::unique_lock lock(publicLock_);
  requestsChanged_.wait(lock, [this] { return requestsOut_ == 0; });
}

// Called after publicLock_ is released, so threads that need the lock do not wait for the store.
void NetworkUsageSampler::save(DiskSnapshot snapshot) {
  historyStore_->save(std::move(snapshot.record), snapshot.sequence);
}

// The caller holds publicLock_. The sequence number is taken together with the copied fields, so
// it belongs to exactly this state even if another thread saves first.
NetworkUsageSampler::DiskSnapshot NetworkUsageSampler::diskSnapshotLocked() {
  return DiskSnapshot{
      .record =
          IPPublicHistoryDisk{
              .confirmedPublicIP = confirmedPublicIP_,
              .confirmedSince = confirmedSince_,
              .currentCity = currentCity_,
              .currentCountry = currentCountry_,
              .currentCountryCode = currentCountryCode_,
              .entries = ipHistory_,
              .geoCache = geoCache_,
          },
      .sequence = historyStore_->takeSequence(),
  };
}

// The caller holds publicLock_. Nothing is written here: clearDisk only decides whether the
// history and place cache in memory go too, and the caller saves the emptied state.
void NetworkUsageSampler::clearPublicIPPublishStateLocked(bool clearDisk) {
  confirmedPublicIP_.reset();
  confirmedSince_.reset();
  currentCity_.reset();
  currentCountry_.reset();
  currentCountryCode_.reset();
  pendingPublicIP_.reset();
  pendingHits_ = 0;
  if (clearDisk) {
    ipHistory_.clear();
    geoCache_.clear();
  }
}

// When the lookup is off, forgets the address, its place and any pending candidate but leaves
// history and cache. When it is on, loads the record before taking the lock, then replaces the
// state with it.
void NetworkUsageSampler::restorePublicAddressState() {
  if (!isPublicIPLookupEnabled()) {
    std::lock_guard lock(publicLock_);
    clearPublicIPPublishStateLocked(false);
    return;
  }
  IPPublicHistoryDisk record = historyStore_->load();
  std::lock_guard lock(publicLock_);
  confirmedPublicIP_ = record.confirmedPublicIP;
  confirmedSince_ = record.confirmedSince;
  currentCity_ = record.currentCity;
  currentCountry_ = record.currentCountry;
  currentCountryCode_ = CountryFlag::storedCode(record.currentCountryCode, record.currentCountry);
  ipHistory_ = std::move(record.entries);
  geoCache_ = std::move(record.geoCache);
  if (confirmedPublicIP_) {
    if (const auto found = geoCache_.find(*confirmedPublicIP_); found != geoCache_.end()) {
      const IPGeoCacheEntry& cached = found->second;
      // The cache only fills gaps; a city, country or code from the record itself stays.
      if (!currentCity_) {
        currentCity_ = cached.city;
      }
      if (!currentCountry_) {
        currentCountry_ = cached.country;
      }
      if (!currentCountryCode_) {
        currentCountryCode_ = cached.countryCode ? cached.countryCode
                                                 : CountryFlag::codeFromCountryName(cached.country);
      }
    }
  }
  // An entry with a country but no code gets the code from the name; one without a country stays
  // as it is.
  for (IPHistoryEntry& entry : ipHistory_) {
    if (entry.country && !entry.countryCode) {
      entry.countryCode = CountryFlag::codeFromCountryName(entry.country);
    }
  }
}

void NetworkUsageSampler::maybeFetchPublicIP() {
  if (!isPublicIPLookupEnabled()) {
    return;
  }
  const Clock::WallTime now = clock().now();
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(publicLock_);
    // A request goes out only when the minimum interval has passed and none is in flight. The time
    // stored is that of sending, so a failed request also waits out the interval.
    if (lastPublicFetch_ + publicFetchMinInterval > now || isFetchingPublic_) {
      return;
    }
    lastPublicFetch_ = now;
    isFetchingPublic_ = true;
    generation = publicIPLookupGeneration_;
    ++requestsOut_;
  }
  http_.send({.url = services_.echoURL + "/", .maximumBodyBytes = maximumEchoBytes},
             [weak = weakSelf(), generation](Result<HttpResponse> reply) {
               if (const auto self = weak.lock()) {
                 self->handleEchoReply(reply, generation);
                 self->requestEnded();
               }
             });
}

void NetworkUsageSampler::handleEchoReply(const Result<HttpResponse>& reply,
                                          std::uint64_t generation) {
  bool wanted = false;
  {
    std::lock_guard lock(publicLock_);
    // Only an early exit: the lock is released before the candidate is handled, so
    // handlePublicIPCandidate checks again under its own lock.
    wanted = generation == publicIPLookupGeneration_ && isPublicIPLookupEnabled();
  }
  if (wanted && reply) {
    if (const std::optional<std::string> candidate =
            PublicAddressReplies::candidateAddress(*reply)) {
      handlePublicIPCandidate(*candidate, generation);
    }
  }
  std::lock_guard lock(publicLock_);
  isFetchingPublic_ = false;
}

// Applies one echoed address. The confirmed address cancels a pending change and fills gaps in its
// place; the pending one gains a hit and may become confirmed; another one becomes pending. State
// changes are made under the lock, while saving and the location lookup follow after it, because
// fetchGeoIfNeeded takes the same lock.
void NetworkUsageSampler::handlePublicIPCandidate(const std::string& candidate,
                                                  std::uint64_t generation) {
  std::optional<DiskSnapshot> snapshot;
  bool lookupWanted = false;
  {
    std::lock_guard lock(publicLock_);
    if (generation != publicIPLookupGeneration_ || !isPublicIPLookupEnabled()) {
      return;
    }
    const Clock::WallTime now = clock().now();
    if (candidate == confirmedPublicIP_) {
      pendingPublicIP_.reset();
      pendingHits_ = 0;
      if (const auto found = geoCache_.find(candidate); found != geoCache_.end()) {
        const IPGeoCacheEntry cached = found->second;
        if (!currentCity_) {
          currentCity_ = cached.city;
        }
        if (!currentCountry_) {
          currentCountry_ = cached.country;
        }
        if (!currentCountryCode_) {
          currentCountryCode_ = cached.countryCode
                                    ? cached.countryCode
                                    : CountryFlag::codeFromCountryName(
                                          cached.country ? cached.country : currentCountry_);
        }
        // The code just found is written back to the cache entry, together with a missing city or
        // country. updatedAt is kept, since no provider has answered anew.
        if (!cached.countryCode && currentCountryCode_) {
          found->second = IPGeoCacheEntry::make({
              .city = cached.city ? cached.city : currentCity_,
              .country = cached.country ? cached.country : currentCountry_,
              .countryCode = currentCountryCode_,
              .updatedAt = cached.updatedAt,
          });
          snapshot = diskSnapshotLocked();
        } else if (!currentCity_ || !currentCountry_) {
          snapshot = diskSnapshotLocked();
        }
      }
      // Asks again on a later sighting if earlier lookups brought no place at all.
      lookupWanted = !geoCache_.contains(candidate) && !currentCity_ && !currentCountry_;
    } else if (candidate == pendingPublicIP_) {
      // The first sighting already counted as 1. With confirmNeeded at 3, the second sighting
      // makes 2 and returns, and the third confirms.
      if (++pendingHits_ < confirmNeeded) {
        return;
      }
      const std::optional<std::string> previous = confirmedPublicIP_;
      confirmedPublicIP_ = candidate;
      confirmedSince_ = now;
      pendingPublicIP_.reset();
      pendingHits_ = 0;
      // A cached address gets its place without a request. Otherwise the old place must go, or it
      // would be shown with the new address until the lookup answers.
      if (const auto found = geoCache_.find(candidate); found != geoCache_.end()) {
        currentCity_ = found->second.city;
        currentCountry_ = found->second.country;
        currentCountryCode_ = found->second.countryCode
                                  ? found->second.countryCode
                                  : CountryFlag::codeFromCountryName(found->second.country);
      } else {
        currentCity_.reset();
        currentCountry_.reset();
        currentCountryCode_.reset();
      }
      ipHistory_.insert(
          ipHistory_.begin(),
          IPHistoryEntry::make({
              .id = UUID(),
              .date = now,
              .from = previous,
              .to = candidate,
              .note = previous ? std::nullopt : std::optional<std::string>("first_confirm"),
              .city = currentCity_,
              .country = currentCountry_,
              .countryCode = currentCountryCode_,
              .interfaceName = lastContextInterface_,
              .localIPv4 = lastContextLocalIP_,
              .ssid = lastContextSSID_,
          }));
      ipHistory_ = IPPublicHistoryStore::prune(std::move(ipHistory_), now);
      snapshot = diskSnapshotLocked();
      lookupWanted = !geoCache_.contains(candidate);
    } else {
      // A different address starts over at 1, so sightings of A, B and A again leave A with one
      // hit, not two.
      pendingPublicIP_ = candidate;
      pendingHits_ = 1;
      return;
    }
  }
  if (snapshot) {
    save(std::move(*snapshot));
  }
  if (lookupWanted) {
    fetchGeoIfNeeded(candidate);
  }
}

// Starts at most one lookup at a time. If another is running, this address is skipped; a later
// echo of it can ask again while it has no place.
void NetworkUsageSampler::fetchGeoIfNeeded(const std::string& address) {
  if (!isPublicIPLookupEnabled()) {
    return;
  }
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(publicLock_);
    if (isFetchingGeo_ || geoCache_.contains(address)) {
      return;
    }
    isFetchingGeo_ = true;
    generation = publicIPLookupGeneration_;
  }
  std::vector<std::string> urls = services_.geoProviderURLs(address);
  if (urls.empty()) {
    std::lock_guard lock(publicLock_);
    isFetchingGeo_ = false;
    return;
  }
  fetchGeoFromProviders(address, std::move(urls), 0, generation);
}

// Tries one provider per call and goes on to the next from the reply handler. With two URLs that
// both fail, index runs 0, 1, 2, and the call with 2 ends the lookup.
void NetworkUsageSampler::fetchGeoFromProviders(std::string address, std::vector<std::string> urls,
                                                std::size_t index, std::uint64_t generation) {
  if (index >= urls.size()) {
    std::lock_guard lock(publicLock_);
    isFetchingGeo_ = false;
    return;
  }
  requestStarted();
  HttpRequest request{
      .url = urls[index],
      .headers = {{"User-Agent", "Corvane/1.0"}},
      .timeout = services_.geolocationTimeout,
      .maximumBodyBytes = maximumGeolocationBytes,
  };
  http_.send(std::move(request), [weak = weakSelf(), address = std::move(address),
                                  urls = std::move(urls), index,
                                  generation](Result<HttpResponse> reply) mutable {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    bool proceed = false;
    {
      std::lock_guard lock(self->publicLock_);
      // Once the setting has been switched, the chain ends here and no further provider is asked.
      proceed = generation == self->publicIPLookupGeneration_ && self->isPublicIPLookupEnabled();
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
    // Comes last: the next provider's request has been counted by now, so the count goes 1, 2, 1
    // and a waiter does not see 0 between two providers.
    self->requestEnded();
  });
}

void NetworkUsageSampler::applyGeoResult(const std::string& address, const GeoLocation& location,
                                         std::uint64_t generation) {
  DiskSnapshot snapshot;
  {
    std::lock_guard lock(publicLock_);
    isFetchingGeo_ = false;
    if (generation != publicIPLookupGeneration_ || !isPublicIPLookupEnabled()) {
      return;
    }
    const Clock::WallTime now = clock().now();
    const std::optional<std::string> code =
        CountryFlag::storedCode(location.countryCode, location.country);
    geoCache_.insert_or_assign(address, IPGeoCacheEntry{.city = location.city,
                                                        .country = location.country,
                                                        .countryCode = code,
                                                        .updatedAt = now});
    // The confirmed address may have changed while the request was out; the answer then still
    // serves the cache and history.
    if (address == confirmedPublicIP_) {
      currentCity_ = location.city;
      currentCountry_ = location.country;
      currentCountryCode_ = code;
    }
    for (IPHistoryEntry& entry : ipHistory_) {
      // Matches the address changed to, not the one changed from. Only missing fields are filled,
      // so a place recorded earlier stays.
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

// The caller holds publicLock_. Takes the last published overview and replaces only the public
// address fields, so interfaces and rates stay.
NetworkOverview NetworkUsageSampler::republishedOverviewLocked() const {
  NetworkOverview overview = value().value_or(NetworkOverview::empty());
  overview.details.publicIP = confirmedPublicIP_;
  overview.ipHistory = ipHistory_;
  overview.publicIPCity = currentCity_;
  overview.publicIPCountry = currentCountry_;
  overview.publicIPCountryCode = CountryFlag::storedCode(currentCountryCode_, currentCountry_);
  overview.publicIPConfirmedSince = confirmedSince_;
  return overview;
}

void NetworkUsageSampler::applyPublicIPLookupPreference(bool enabled) {
  performOnQueue([this, enabled] {
    {
      std::lock_guard lock(publicLock_);
      // Replies to requests already out carry the old number, so their answers are ignored. The
      // in-flight flags are cleared so that new requests need not wait for them.
      ++publicIPLookupGeneration_;
      isFetchingPublic_ = false;
      isFetchingGeo_ = false;
    }
    if (enabled) {
      restorePublicAddressState();
      return;
    }
    DiskSnapshot snapshot;
    NetworkOverview overview;
    {
      std::lock_guard lock(publicLock_);
      // Cleared before the snapshot, so the saved record and the overview both come out without
      // address, place and history.
      clearPublicIPPublishStateLocked(true);
      snapshot = diskSnapshotLocked();
      overview = republishedOverviewLocked();
    }
    save(std::move(snapshot));
    publish(std::move(overview));
  });
}

void NetworkUsageSampler::clearIPHistory() {
  performOnQueue([this] {
    DiskSnapshot snapshot;
    NetworkOverview overview;
    {
      std::lock_guard lock(publicLock_);
      ipHistory_.clear();
      confirmedSince_ = clock().now();
      // Record and overview are built under one lock, so the file and the published value show the
      // same state; the cache goes into the record unchanged.
      snapshot = diskSnapshotLocked();
      overview = republishedOverviewLocked();
    }
    save(std::move(snapshot));
    publish(std::move(overview));
  });
}

}  // namespace corvane
