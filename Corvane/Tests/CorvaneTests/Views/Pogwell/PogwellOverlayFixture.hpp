// An overlay model on a chat session with fakes (AIChatFixture), a pet that records what it is
// told, and preferences in a temporary folder with a notification centre of their own.
#pragma once

#include <QObject>
#include <QSignalSpy>
#include <memory>
#include <string>
#include <vector>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Tests/CorvaneTests/Views/Pogwell/AIChatFixture.hpp"
#include "Views/Pogwell/PogwellOverlayModel.hpp"

namespace corvane::testing {

// Writes each call as one string into a list shared with the fixture. The model owns the pet, but
// the list outlives it, so calls made up to its end can still be read. Flags become separate
// words, such as "aiOff" and "aiOn", which lets a test compare a sequence of calls as plain text.
class RecordingPet final : public PogwellPet {
 public:
  explicit RecordingPet(std::shared_ptr<std::vector<std::string>> calls)
      : calls_(std::move(calls)) {}

  void start() override { calls_->push_back("start"); }
  void stop() override { calls_->push_back("stop"); }
  void setAIOff(bool off) override { calls_->push_back(off ? "aiOff" : "aiOn"); }
  void announce(const QString& line) override {
    calls_->push_back("announce " + line.toStdString());
  }
  void clearBanter() override { calls_->push_back("clearBanter"); }
  void refresh() override { calls_->push_back("refresh"); }
  void setChatOpen(bool open) override { calls_->push_back(open ? "chatOpen" : "chatClosed"); }
  void setAISending(bool sending) override {
    calls_->push_back(sending ? "sending" : "notSending");
  }
  QObject* object() override { return &object_; }

 private:
  std::shared_ptr<std::vector<std::string>> calls_;
  QObject object_;
};

class PogwellOverlayFixture : public AIChatFixture {
 protected:
  // config and center come before defaults, which is built on both and so must be destroyed first.
  TemporaryDirectory config;
  NotificationCenter center;
  UserDefaults defaults{config / "defaults.json", center};
  std::shared_ptr<std::vector<std::string>> petCalls = std::make_shared<std::vector<std::string>>();
  int reportRefreshes = 0;
  AppLanguage language = AppLanguage::english;

  // The environment holds pointers to members and lambdas that capture the fixture, so the model
  // must not outlive it. language and the settings are read through these, and a test can change
  // them after the model exists.
  std::unique_ptr<PogwellOverlayModel> makeModel() {
    PogwellOverlayEnvironment made{
        .defaults = &defaults,
        .notifications = &center,
        .makeChat =
            [this] { return std::make_unique<AIChatObject>(environment(), nullptr, nullptr); },
        .makePet = [this] { return std::make_unique<RecordingPet>(petCalls); },
        .refreshReport = [this] { ++reportRefreshes; },
        .language = [this] { return language; },
    };
    auto model = std::make_unique<PogwellOverlayModel>(std::move(made));
    model->setDockInset(76);
    model->setOverlaySize({960, 760});
    // Construction and the two setters may already have called the pet; a test starts from an
    // empty list.
    petCalls->clear();
    return model;
  }

  // The pet calls since the last look, then forgets them.
  std::vector<std::string> takePetCalls() {
    // A vector that was moved from has an unspecified content, hence the clear.
    std::vector<std::string> taken = std::move(*petCalls);
    petCalls->clear();
    return taken;
  }

  // 99 marks a missing key: the offsets these tests expect are zero or negative, so it can't pass
  // for a real one.
  [[nodiscard]] QPointF keys() const {
    return {defaults.real("pet.drag.x").valueOr(99.0), defaults.real("pet.drag.y").valueOr(99.0)};
  }
};

}  // namespace corvane::testing
