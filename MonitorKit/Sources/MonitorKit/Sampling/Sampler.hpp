// The base of every sampler: SamplerCore's scheduling plus the reading type T, the last accepted
// value and the two callbacks that receive each accepted publication. A subclass passes its
// interval, queue label and callback to this constructor, overrides read() (and where needed
// setup(), samplingDidStart() and cancelCurrentRead()) and calls publish() from its reads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <MonitorKit/Sampling/SamplerCore.hpp>

namespace corvane {

template <typename T>
class Sampler : public SamplerCore {
 public:
  using Value = T;
  // Receives every accepted publication (an absent value included), on the sampler's queue.
  using Callback = std::function<void(const std::optional<T>&)>;
  // The same, with the generation under which it was accepted and the time of acceptance. A
  // receiver that hops to another thread checks isPublicationCurrent(generation) there.
  using PublicationCallback =
      std::function<void(const std::optional<T>&, std::uint64_t generation, Clock::WallTime date)>;

  // Set by the owner after construction; called after `callback` for each accepted publication.
  void setPublicationCallback(PublicationCallback callback) {
    auto shared = std::make_shared<const PublicationCallback>(std::move(callback));
    std::lock_guard lock(publicationLock_);
    publicationCallback_ = std::move(shared);
  }

 protected:
  Sampler(int interval, std::string queueLabel, Callback callback, SamplerEnvironment environment)
      : SamplerCore(interval, std::move(queueLabel), std::move(environment)),
        callback_(std::move(callback)) {}

  // Accepts `value` when the sampler runs and the publication is current (see
  // admitPublication); then stores it and calls `callback` and the publication callback on the
  // calling thread. A dropped value changes nothing.
  void publish(std::optional<T> value) {
    const std::optional<Admission> admission = admitPublication();
    if (!admission) {
      return;
    }
    value_ = std::move(value);
    if (callback_) {
      callback_(value_);
    }
    std::shared_ptr<const PublicationCallback> publication;
    {
      std::lock_guard lock(publicationLock_);
      publication = publicationCallback_;
    }
    if (publication && *publication) {
      (*publication)(value_, admission->generation, admission->date);
    }
  }

  // The last accepted value. Read it on the sampler's queue only.
  [[nodiscard]] const std::optional<T>& value() const { return value_; }

 private:
  std::optional<T> value_;
  Callback callback_;
  std::mutex publicationLock_;
  std::shared_ptr<const PublicationCallback> publicationCallback_;
};

}  // namespace corvane
