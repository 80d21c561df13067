// What sampling processor load and memory costs on this machine, in processor time of the whole
// process (the reads run on the samplers' own threads). The goal is well under 1 % of one core
// at one reading of each per second.
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>

#include <MonitorKit/Memory/RAMUsageSampler.hpp>
#include <MonitorKit/Processor/CPULoadSampler.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

double processSeconds() {
  timespec reading{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &reading);
  return static_cast<double>(reading.tv_sec) + static_cast<double>(reading.tv_nsec) * 1e-9;
}

// Reads driven by hand: the system clock, and timers that only fire when asked.
SamplerEnvironment handDriven() {
  auto clock = std::make_shared<SystemClock>();
  return {clock, std::make_shared<TimerQueue>(clock, TimerQueue::Drive::manual)};
}

// One read per iteration, timed in processor seconds of the process. "core_percent_at_1Hz" is
// the share of one core that one such read per second takes.
template <typename S>
void measureOneRead(benchmark::State& state) {
  const auto sampler = makeSampler<S>(
      1, "bench.sampler", [](const auto& value) { benchmark::DoNotOptimize(value); }, handDriven(),
      SystemRoots::machine());
  sampler->start();
  sampler->waitUntilIdle();
  double total = 0;
  for (auto _ : state) {
    const double before = processSeconds();
    sampler->requestRead();
    sampler->waitUntilIdle();
    const double spent = processSeconds() - before;
    total += spent;
    state.SetIterationTime(spent);
  }
  const double perRead = total / static_cast<double>(state.iterations());
  state.counters["core_percent_at_1Hz"] = perRead * 100;
  sampler->stop();
}

void ProcessorLoadRead(benchmark::State& state) {
  measureOneRead<CPULoadSampler>(state);
}
BENCHMARK(ProcessorLoadRead)->UseManualTime()->Unit(benchmark::kMicrosecond);

void MemoryRead(benchmark::State& state) {
  measureOneRead<RAMUsageSampler>(state);
}
BENCHMARK(MemoryRead)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Both samplers as the menu bar runs them: once a second on the monitor's timer thread, for
// `state.range(0)` seconds of wall time. Reports the process's processor time as a share of one
// core.
void ProcessorAndMemoryEverySecond(benchmark::State& state) {
  const auto seconds = std::chrono::seconds(state.range(0));
  for (auto _ : state) {
    const auto cpu = makeSampler<CPULoadSampler>(
        1, "bench.cpu", [](const auto& value) { benchmark::DoNotOptimize(value); },
        SamplerEnvironment::machine(), SystemRoots::machine());
    const auto ram = makeSampler<RAMUsageSampler>(
        1, "bench.ram", [](const auto& value) { benchmark::DoNotOptimize(value); },
        SamplerEnvironment::machine(), SystemRoots::machine());
    const double before = processSeconds();
    const auto started = std::chrono::steady_clock::now();
    cpu->start();
    ram->start();
    std::this_thread::sleep_for(seconds);
    cpu->stop();
    ram->stop();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.counters["core_percent"] = (processSeconds() - before) / wall * 100;
  }
}
BENCHMARK(ProcessorAndMemoryEverySecond)
    ->Arg(20)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace corvane

BENCHMARK_MAIN();
