// The live knight's frames: 300 frames of the pet at 92 points in each of its moods, as its view
// paints them at 30 frames a second (life motion, a cape step and the whole body with its cape
// and shadows), offscreen on the raster engine at one and at two pixels per point. Reports the
// time per frame, on the clock and in processor time of every thread. Goal: under 16 ms, half
// the budget of 30 frames a second.
//
//   PetRenderBenchmark [benchmark flags]

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include <benchmark/benchmark.h>

#include "Services/Artwork/ScanArtworkFrames.hpp"
#include "Services/Pet/CapeClothSim.hpp"
#include "Services/Pet/PetLifeMotion.hpp"
#include "Services/Pet/TovikPetScene.hpp"

namespace corvane::bench {
namespace {

constexpr int framesPerRun = 300;
constexpr double petSize = 92;

void PetFrames(benchmark::State& state) {
  const auto mood = static_cast<PetMood>(state.range(0));
  const double ratio = static_cast<double>(state.range(1));
  const double margin = tovikPetMargin(petSize);
  QImage target(QSize(static_cast<int>((1.25 * petSize + 2 * margin) * ratio),
                      static_cast<int>((1.48 * petSize + 2 * margin) * ratio)),
                QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(ratio);
  std::chrono::steady_clock::duration spent{};
  double processorSeconds = 0;
  const auto processorNow = [] {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  };
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double processorStart = processorNow();
    CapeClothSim cape;
    ScanArtworkFrames frames;
    TovikPetFrame frame;
    frame.size = petSize;
    frame.mood = mood;
    frame.origin = QPointF(margin, margin);
    double t = 788'000'000;
    for (int index = 0; index < framesPerRun; ++index) {
      t += 1.0 / 30;
      frame.motion = lifeMotion(mood, t);
      frame.cape = cape.tick(t, 0, 0, PetDragMotion{}, mood == PetMood::sleep);
      const std::vector<ArtworkShape> shapes = tovikPetScene(frame);
      const std::optional<QRect> changed = frames.request(shapes);
      // As the item does: clear what changed, then paint it.
      const QRect area =
          changed.value_or(QRect(QPoint(0, 0), target.deviceIndependentSize().toSize()));
      QPainter painter(&target);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.fillRect(area, Qt::transparent);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      painter.setClipRect(area);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      frames.paint(painter, shapes);
    }
    benchmark::DoNotOptimize(target.constBits());
    spent += std::chrono::steady_clock::now() - start;
    processorSeconds += processorNow() - processorStart;
  }
  const double frames = static_cast<double>(state.iterations()) * framesPerRun;
  state.counters["ms_per_frame"] =
      std::chrono::duration<double, std::milli>(spent).count() / frames;
  state.counters["cpu_ms_per_frame"] = processorSeconds * 1000 / frames;
}

BENCHMARK(PetFrames)
    ->ArgsProduct({{static_cast<int>(PetMood::idle), static_cast<int>(PetMood::talk),
                    static_cast<int>(PetMood::sleep)},
                   {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
