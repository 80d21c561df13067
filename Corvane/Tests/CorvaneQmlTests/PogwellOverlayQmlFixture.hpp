// The mascot overlay's fixture for QML tests: overlay models on the application's preferences and
// chat services, except that the assistant settings are the fixture's (a cloud key, unless the
// test takes it away), the model is never called, and the pet is a stand-in whose speech the test
// sets.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "AI/AIChatEnvironment.hpp"
#include "Localization/AppLanguage.hpp"
#include "Views/Pogwell/PogwellOverlayModel.hpp"

class PogwellScriptedPet : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString mood MEMBER mood NOTIFY moodChanged)
  Q_PROPERTY(QString banterLine MEMBER banterLine NOTIFY banterLineChanged)

 public:
  using QObject::QObject;
  QString mood = QStringLiteral("idle");
  QString banterLine;
  int starts = 0;
  int stops = 0;

 Q_SIGNALS:
  void moodChanged();
  void banterLineChanged();
};

class PogwellOverlayQmlFixture : public QObject {
  Q_OBJECT
  // Starts and stops the current model's pet was told of.
  Q_PROPERTY(int petStarts READ petStarts NOTIFY petChanged)
  Q_PROPERTY(int petStops READ petStops NOTIFY petChanged)

 public:
  using QObject::QObject;

  // A fresh model, with a cloud key unless `configured` is false; the earlier ones live until the
  // fixture goes.
  Q_INVOKABLE corvane::PogwellOverlayModel* makeModel(bool configured = true) {
    settings_ = corvane::AISettings{};
    settings_.apiKey = configured ? "key" : "";
    settings_.cloudModel = "M";
    settings_.baseURL = "https://api.example.com/v1";
    settings_.cloudPrivacyAcknowledged = true;
    corvane::PogwellOverlayEnvironment environment =
        corvane::PogwellOverlayEnvironment::application();
    environment.makeChat = [this] {
      corvane::AIChatEnvironment chat = corvane::AIChatEnvironment::application();
      chat.loadSettings = [this] { return settings_; };
      chat.chat = [](corvane::AIClient::ChatRequest, corvane::AIClient::ChatCompletion,
                     corvane::CancellationToken) {};
      return std::make_unique<corvane::AIChatObject>(std::move(chat), nullptr, nullptr);
    };
    environment.makePet = [this] { return std::make_unique<Pet>(*this); };
    environment.refreshReport = [] {};
    models_.push_back(std::make_unique<corvane::PogwellOverlayModel>(std::move(environment)));
    QQmlEngine::setObjectOwnership(models_.back().get(), QQmlEngine::CppOwnership);
    return models_.back().get();
  }

  // The current pet says `line` ("" hides the bubble).
  Q_INVOKABLE void say(const QString& line) {
    pet_->banterLine = line;
    Q_EMIT pet_->banterLineChanged();
  }

  void release() { models_.clear(); }

  [[nodiscard]] int petStarts() const { return pet_ ? pet_->starts : 0; }
  [[nodiscard]] int petStops() const { return pet_ ? pet_->stops : 0; }

 Q_SIGNALS:
  void petChanged();

 private:
  class Pet final : public corvane::PogwellPet {
   public:
    explicit Pet(PogwellOverlayQmlFixture& fixture) : fixture_(fixture) {
      QQmlEngine::setObjectOwnership(&object_, QQmlEngine::CppOwnership);
      fixture_.pet_ = &object_;
    }
    void start() override {
      ++object_.starts;
      Q_EMIT fixture_.petChanged();
    }
    void stop() override {
      ++object_.stops;
      Q_EMIT fixture_.petChanged();
    }
    void setAIOff(bool) override {}
    void announce(const QString& line) override { fixture_.say(line); }
    void clearBanter() override { fixture_.say({}); }
    void refresh() override {}
    void setChatOpen(bool) override {}
    void setAISending(bool) override {}
    QObject* object() override { return &object_; }

   private:
    PogwellOverlayQmlFixture& fixture_;
    PogwellScriptedPet object_;
  };

  corvane::AISettings settings_;
  PogwellScriptedPet* pet_ = nullptr;
  std::vector<std::unique_ptr<corvane::PogwellOverlayModel>> models_;
};
