// A software page model over a real software service whose inventories list the applications and
// tools a test gives them (a listing may hold until the test opens its gate) unless the test
// brings inventories of its own, a navigator of its own and a main queue on virtual time drained
// by hand. Sizing measures each application with the sizes it was listed with.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/Gate.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/Navigation/AppNavigator.hpp"
#include "Views/Software/SoftwarePageModel.hpp"

namespace corvane::testing {

// An application as listed: its sizes are what sizing will measure.
inline InstalledApp listedApp(const std::string& name, std::uint64_t bytes = 1'000'000,
                              const std::string& bundleID = "") {
  InstalledApp app;
  app.name = name;
  app.bundleIdentifier = bundleID.empty() ? "com.example." + name : bundleID;
  app.path = "/Applications/" + name + ".app";
  app.version = "1.0";
  app.bytes = bytes;
  app.sizeState = AppSizeState::measured;
  return app;
}

class SoftwarePageFixture : public ::testing::Test {
 protected:
  SoftwarePageFixture() {
    EXPECT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
    context.dataHome = root / "data";
    context.clock = clock;
  }

  SoftwareService& service() {
    if (!service_) {
      service_ = std::make_unique<SoftwareService>(context, queue, center, permit, makeInventory());
    }
    return *service_;
  }

  SoftwarePageModel& model() {
    if (!model_) {
      model_ = std::make_unique<SoftwarePageModel>(service(), navigator, queue, "zir.oruziru.rod");
      model_->setInventoryRunner([this] {
        ++enrichedRuns;
        service().refresh(true);
      });
    }
    return *model_;
  }

  // The next listings return `apps`; with `holds`, they wait for `listingGate`.
  void install(std::vector<InstalledApp> apps, bool holds = false) {
    std::lock_guard lock(mutex_);
    apps_ = std::move(apps);
    if (holds) {
      listingGate = std::make_shared<Gate>();
    } else {
      listingGate.reset();
    }
  }
  void installTools(std::vector<CliTool> tools) {
    std::lock_guard lock(mutex_);
    tools_ = std::move(tools);
  }

  // An inventory of `apps`, published and sized, with nothing pending on the queue.
  void publish(std::vector<InstalledApp> apps) {
    install(std::move(apps));
    bool done = false;
    service().refresh(true, [&done] { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done && !service().isSizingApps(); }));
    pumpIdle();
  }

  bool pumpUntil(const std::function<bool()>& condition) {
    return eventually([&] {
      step();
      return condition();
    });
  }
  // Drains the queue until nothing is left to run now.
  void pumpIdle() {
    for (int round = 0; round < 50; ++round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (queue.drain() == 0 && round > 5) {
        return;
      }
    }
  }
  void advance(std::chrono::seconds span) { clock->advance(span); }

  TemporaryDirectory root;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  NotificationCenter center;
  DiskScanCoordinator permit;
  PlatformContext context = PlatformContext::forHome(root / "home");
  AppNavigator navigator;
  std::shared_ptr<Gate> listingGate;
  int enrichedRuns = 0;

  // The inventories the service lists with: by default the scripted ones above.
  virtual SoftwareService::Inventory makeInventory() {
    return {
        .fetchInstalledApps =
            [this](const AppInventory::BatchHandler&, const SoftwareService::CancellationCheck&) {
              std::shared_ptr<Gate> gate;
              std::vector<InstalledApp> apps;
              {
                std::lock_guard lock(mutex_);
                gate = listingGate;
                apps = apps_;
              }
              if (gate) {
                gate->wait();
              }
              for (InstalledApp& app : apps) {
                app.sizeState = AppSizeState::pending;
                app.bytes = 0;
                app.relatedBytes = 0;
              }
              return apps;
            },
        .loadApp = [this](const std::string& path, const SoftwareService::CancellationCheck&)
            -> std::optional<InstalledApp> {
          std::lock_guard lock(mutex_);
          for (const InstalledApp& app : apps_) {
            if (app.path == path) {
              return app;
            }
          }
          return std::nullopt;
        },
        .fetchTools =
            [this](const CliToolInventory::StageHandler&, const CliToolInventory::BatchHandler&,
                   const SoftwareService::CancellationCheck&) {
              std::lock_guard lock(mutex_);
              return tools_;
            }};
  }

 private:
  void step() {
    if (queue.drain() == 0) {
      if (const auto wait = queue.timeUntilNextTask(); wait && *wait > Clock::Duration::zero()) {
        clock->advance(*wait);
      }
    }
  }

  std::mutex mutex_;
  std::vector<InstalledApp> apps_;
  std::vector<CliTool> tools_;
  std::unique_ptr<SoftwareService> service_;
  std::unique_ptr<SoftwarePageModel> model_;
};

}  // namespace corvane::testing
