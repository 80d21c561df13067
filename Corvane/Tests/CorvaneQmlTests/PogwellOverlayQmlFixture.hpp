// The mascot overlay's fixture for QML tests: overlay models on the application's preferences and
// chat services, except that the assistant settings are the fixture's (a cloud key, unless the
// test takes it away), the model is never called (the test answers in its place), the installed
// applications are none, and the pet is a stand-in whose speech the test sets.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Foundation/Localization/AppLanguage.hpp"
#include "Services/AI/AIChatEnvironment.hpp"
#include "Services/AI/AIMessage.hpp"
#include "Services/Navigation/AppNavigatorObject.hpp"
#include "Views/Pogwell/Chat/PogwellChatMessage.hpp"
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

  // The messages of a stand-in session, from objects written as {id, role, content, thinking
  // (left out or undefined without), thinkingExpanded, actions: [{id, kind, title, ...}]}.
  Q_INVOKABLE [[nodiscard]] QList<corvane::PogwellChatMessage> chatMessages(
      const QVariantList& messages) const {
    QList<corvane::PogwellChatMessage> list;
    for (const QVariant& value : messages) {
      const QVariantMap message = value.toMap();
      QList<corvane::PogwellChatAction> actions;
      for (const QVariant& action : message.value(QStringLiteral("actions")).toList()) {
        if (const auto parsed = corvane::AppNavigatorObject::actionFrom(action.toMap())) {
          actions.push_back(
              {.action = *parsed, .label = QString::fromStdString(parsed->buttonLabel())});
        }
      }
      const QVariant thinking = message.value(QStringLiteral("thinking"));
      list.push_back(
          {.id = message.value(QStringLiteral("id")).toString(),
           .role = message.value(QStringLiteral("role")).toString(),
           .content = message.value(QStringLiteral("content")).toString(),
           .hasThinking = thinking.isValid() && !thinking.isNull(),
           .thinking = thinking.toString(),
           .thinkingExpanded = message.value(QStringLiteral("thinkingExpanded")).toBool(),
           .actions = std::move(actions)});
    }
    return list;
  }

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
      chat.appsCache = &noApps_;
      chat.chat = [this](corvane::AIClient::ChatRequest, corvane::AIClient::ChatCompletion done,
                         corvane::CancellationToken) { pendingReply_ = std::move(done); };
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

  // Whether the chat has asked the model and waits for its answer.
  Q_INVOKABLE [[nodiscard]] bool awaitsReply() const { return bool(pendingReply_); }

  // Answers the request the chat waits for with `text`, as the model would, with its `thinking`
  // and a card that opens the monitor titled `actionTitle` unless they are empty; false when no
  // request waits.
  Q_INVOKABLE bool reply(const QString& text, const QString& thinking = {},
                         const QString& actionTitle = {}) {
    if (!pendingReply_) {
      return false;
    }
    corvane::AIMessage message;
    message.role = corvane::AIMessage::Role::assistant;
    message.content = text.toStdString();
    if (!thinking.isEmpty()) {
      message.thinking = thinking.toStdString();
    }
    if (!actionTitle.isEmpty()) {
      corvane::TovikAction action;
      action.id = corvane::UUID().uuidString();
      action.kind = corvane::TovikAction::Kind::openMonitor;
      action.title = actionTitle.toStdString();
      message.actions.push_back(std::move(action));
    }
    std::exchange(pendingReply_, {})(corvane::AIClient::ChatResult(std::move(message)));
    return true;
  }

  void release() {
    pendingReply_ = {};
    models_.clear();
  }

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
  corvane::AIClient::ChatCompletion pendingReply_;
  // The machine's applications stay out of the assistant's context.
  corvane::InstalledAppsCache noApps_{
      [](const std::function<bool()>&) { return std::vector<corvane::InstalledApp>{}; },
      std::make_shared<corvane::SystemClock>(), corvane::MainQueue::shared()};
  PogwellScriptedPet* pet_ = nullptr;
  std::vector<std::unique_ptr<corvane::PogwellOverlayModel>> models_;
};
