// The chat session as the mascot overlay's chat panel sees it, the QML type `AIChatSession`: the
// conversation as a list of messages, the composer's text, the status line, the example prompts and
// the session's switches, and its operations. Each panel creates its own; the session lives as long
// as the object, or as a running turn needs it.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/Signal.hpp>

#include "Services/AI/AIChatViewModel.hpp"
#include "Views/Pogwell/Chat/PogwellChatMessage.hpp"
#include "Views/Pogwell/Chat/PogwellExamplePhrase.hpp"

namespace corvane {

class AIChatObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(AIChatSession)
  Q_PROPERTY(QList<corvane::PogwellChatMessage> messages READ messages NOTIFY messagesChanged)
  Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
  Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
  Q_PROPERTY(QString status READ status NOTIFY statusChanged)
  Q_PROPERTY(bool includeMonitorContext READ includeMonitorContext WRITE setIncludeMonitorContext
                 NOTIFY includeMonitorContextChanged)
  // "light", "standard" or "deep".
  Q_PROPERTY(QString intensity READ intensity WRITE setIntensity NOTIFY intensityChanged)
  Q_PROPERTY(bool lastCompressed READ lastCompressed NOTIFY lastCompressedChanged)
  Q_PROPERTY(QString restoredHint READ restoredHint NOTIFY restoredHintChanged)
  // The settings in force as the chat body reads them: the assistant is off; the settings
  // resolve to an endpoint; the mode's raw value.
  Q_PROPERTY(bool isAIDisabled READ isAIDisabled NOTIFY settingsChanged)
  Q_PROPERTY(bool hasEndpoint READ hasEndpoint NOTIFY settingsChanged)
  Q_PROPERTY(QString settingsMode READ settingsMode NOTIFY settingsChanged)
  // The example chips in the current language.
  Q_PROPERTY(QList<corvane::PogwellExamplePhrase> examplePhrases READ examplePhrases NOTIFY
                 messagesChanged)

 public:
  // A session on the application's shared services.
  explicit AIChatObject(QObject* parent = nullptr);
  // A session in `environment` that hands `monitor` (may be null) to its turns (tests).
  AIChatObject(AIChatEnvironment environment, MonitorService* monitor, QObject* parent);
  Q_DISABLE_COPY_MOVE(AIChatObject)
  ~AIChatObject() override;

  [[nodiscard]] QList<PogwellChatMessage> messages() const;
  [[nodiscard]] QString input() const;
  void setInput(const QString& input);
  [[nodiscard]] bool isSending() const { return session_->isSending(); }
  [[nodiscard]] QString status() const;
  [[nodiscard]] bool includeMonitorContext() const { return session_->includeMonitorContext(); }
  void setIncludeMonitorContext(bool include) { session_->setIncludeMonitorContext(include); }
  [[nodiscard]] QString intensity() const;
  // An unknown value is ignored.
  void setIntensity(const QString& intensity);
  [[nodiscard]] bool lastCompressed() const { return session_->lastCompressed(); }
  [[nodiscard]] QString restoredHint() const;
  [[nodiscard]] static QList<PogwellExamplePhrase> examplePhrases();
  [[nodiscard]] bool isAIDisabled() const { return session_->isAIDisabled(); }
  [[nodiscard]] bool hasEndpoint() const;
  [[nodiscard]] QString settingsMode() const;

  // Sends the composer's line, with the monitor for free chat and the modules.
  Q_INVOKABLE void send();
  Q_INVOKABLE void stop() { session_->stop(); }
  Q_INVOKABLE void clear() { session_->clear(); }
  Q_INVOKABLE void reloadSettings() { session_->reloadSettings(); }
  Q_INVOKABLE void updateStatusIdle() { session_->updateStatusIdle(); }
  Q_INVOKABLE void appendNotice(const QString& text);
  Q_INVOKABLE void setThinkingExpanded(const QString& messageID, bool expanded);

  [[nodiscard]] AIChatViewModel& session() { return *session_; }

 Q_SIGNALS:
  void messagesChanged();
  void inputChanged();
  void isSendingChanged();
  void statusChanged();
  void includeMonitorContextChanged();
  void intensityChanged();
  void lastCompressedChanged();
  void restoredHintChanged();
  void settingsChanged();

 private:
  void relay(AIChatViewModel::Property property);

  std::shared_ptr<AIChatViewModel> session_;
  MonitorService* monitor_;
  Connection changes_;
  Connection notices_;
};

}  // namespace corvane
