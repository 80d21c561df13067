#include <stdexcept>

#include <MonitorKit/Network/CountryFlag.hpp>
#include <MonitorKit/Network/PublicAddressLookup.hpp>

namespace corvane {
namespace {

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
  return std::move(dependencies);
}

}  // namespace

PublicAddressLookup::PublicAddressLookup(Dependencies dependencies)
    : http_(checked(std::move(dependencies)).http),
      defaults_(dependencies.defaults),
      historyStore_(std::move(dependencies.historyStore)),
      services_(std::move(dependencies.services)),
      clock_(std::move(dependencies.clock)) {}

bool PublicAddressLookup::isEnabled() const {
  return services_.isAvailable() && defaults_.boolean(defaultsKey).valueOr(false);
}

void PublicAddressLookup::requestStarted() {
  std::lock_guard lock(lock_);
  ++requestsOut_;
}

void PublicAddressLookup::requestEnded() {
  {
    std::lock_guard lock(lock_);
    --requestsOut_;
  }
  requestsChanged_.notify_all();
}

void PublicAddressLookup::waitForRequests() {
  std::unique_lock lock(lock_);
  requestsChanged_.wait(lock, [this] { return requestsOut_ == 0; });
}

void PublicAddressLookup::save(DiskSnapshot snapshot) {
  historyStore_->save(std::move(snapshot.record), snapshot.sequence);
}

PublicAddressLookup::DiskSnapshot PublicAddressLookup::diskSnapshotLocked() {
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

void PublicAddressLookup::clearStateLocked(bool clearDisk) {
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

void PublicAddressLookup::restore() {
  if (!isEnabled()) {
    std::lock_guard lock(lock_);
    clearStateLocked(false);
    return;
  }
  IPPublicHistoryDisk record = historyStore_->load();
  std::lock_guard lock(lock_);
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
  for (IPHistoryEntry& entry : ipHistory_) {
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
    if (lastPublicFetch_ + fetchMinInterval > now || isFetchingPublic_) {
      return;
    }
    lastPublicFetch_ = now;
    isFetchingPublic_ = true;
    generation = generation_;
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
      lookupWanted = !geoCache_.contains(candidate) && !currentCity_ && !currentCountry_;
    } else if (candidate == pendingPublicIP_) {
      if (++pendingHits_ < confirmNeeded) {
        return;
      }
      const std::optional<std::string> previous = confirmedPublicIP_;
      confirmedPublicIP_ = candidate;
      confirmedSince_ = now;
      pendingPublicIP_.reset();
      pendingHits_ = 0;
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
              .interfaceName = context_.interfaceName,
              .localIPv4 = context_.localIPv4,
              .ssid = context_.ssid,
          }));
      ipHistory_ = IPPublicHistoryStore::prune(std::move(ipHistory_), now);
      snapshot = diskSnapshotLocked();
      lookupWanted = !geoCache_.contains(candidate);
    } else {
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

void PublicAddressLookup::fetchGeoFromProviders(std::string address, std::vector<std::string> urls,
                                                std::size_t index, std::uint64_t generation) {
  if (index >= urls.size()) {
    std::lock_guard lock(lock_);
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
    geoCache_.insert_or_assign(address, IPGeoCacheEntry{.city = location.city,
                                                        .country = location.country,
                                                        .countryCode = code,
                                                        .updatedAt = now});
    if (address == confirmedPublicIP_) {
      currentCity_ = location.city;
      currentCountry_ = location.country;
      currentCountryCode_ = code;
    }
    for (IPHistoryEntry& entry : ipHistory_) {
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

PublicAddressState PublicAddressLookup::stateLocked() const {
  return PublicAddressState{
      .confirmedPublicIP = confirmedPublicIP_,
      .confirmedSince = confirmedSince_,
      .city = currentCity_,
      .country = currentCountry_,
      .countryCode = currentCountryCode_,
      .ipHistory = ipHistory_,
  };
}

PublicAddressState PublicAddressLookup::observe(PublicAddressContext context) {
  std::lock_guard lock(lock_);
  context_ = std::move(context);
  return stateLocked();
}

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
  dropRequestsInFlight();
  DiskSnapshot snapshot;
  PublicAddressState state;
  {
    std::lock_guard lock(lock_);
    clearStateLocked(true);
    snapshot = diskSnapshotLocked();
    state = stateLocked();
  }
  save(std::move(snapshot));
  return state;
}

PublicAddressState PublicAddressLookup::clearHistory() {
  DiskSnapshot snapshot;
  PublicAddressState state;
  {
    std::lock_guard lock(lock_);
    ipHistory_.clear();
    confirmedSince_ = clock_->now();
    snapshot = diskSnapshotLocked();
    state = stateLocked();
  }
  save(std::move(snapshot));
  return state;
}

}  // namespace corvane
