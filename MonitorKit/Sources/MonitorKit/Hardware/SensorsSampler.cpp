/*
 * Takes one sensor measurement per read, keeps its availability under a lock and publishes its
 * readings.
 */
#include <MonitorKit/Hardware/MinimalSMC.hpp>
#include <MonitorKit/Hardware/SensorsSampler.hpp>

namespace corvane {

SensorsSampler::SensorsSampler(int interval, std::string queueLabel, Callback callback,
                               SamplerEnvironment environment, SystemRoots roots)
    : Sampler(interval, std::move(queueLabel), std::move(callback), std::move(environment)),
      roots_(std::move(roots)) {}

bool SensorsSampler::isAvailable() const {
  std::lock_guard lock(availabilityLock_);
  return available_;
}

void SensorsSampler::read() {
  MinimalSMC::Sample sample = MinimalSMC::sample(roots_);
  {
    std::lock_guard lock(availabilityLock_);
    available_ = sample.available;
  }
  // Publishing follows the update and the release of the lock, so a receiver that calls
  // isAvailable() does not block on it and sees this read's state.
  publish(std::move(sample.readings));
}

}  // namespace corvane
