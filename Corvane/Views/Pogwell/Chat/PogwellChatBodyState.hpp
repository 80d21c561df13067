// The assistant chat body's own view state, the QML type `PogwellChatBodyState`: the message the
// pointer is over, the message whose copy button shows the copied state, and the scroll token
// whose every increment scrolls the list to its end. Delayed work (scroll bumps, the copied
// state's reset) runs on the main queue and is cancelled when the state goes away with its
// panel, so none of it reaches a closed panel.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/MainQueue.hpp>

namespace corvane {

class PogwellChatBodyState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString hoveredMessageID READ hoveredMessageID NOTIFY hoveredMessageIDChanged)
  Q_PROPERTY(QString copiedMessageID READ copiedMessageID NOTIFY copiedMessageIDChanged)
  Q_PROPERTY(int scrollToken READ scrollToken NOTIFY scrollTokenChanged)

 public:
  using Pasteboard = std::function<void(const QString&)>;

  static constexpr Clock::Duration copiedDuration = std::chrono::milliseconds(1200);

  // On the shared main queue and the system clipboard.
  explicit PogwellChatBodyState(QObject* parent = nullptr);
  // On `queue` (which must outlive the state), writing copies with `pasteboard` (tests).
  PogwellChatBodyState(MainQueue& queue, Pasteboard pasteboard, QObject* parent);
  Q_DISABLE_COPY_MOVE(PogwellChatBodyState)
  ~PogwellChatBodyState() override;

  [[nodiscard]] QString hoveredMessageID() const { return hoveredMessageID_; }
  [[nodiscard]] QString copiedMessageID() const { return copiedMessageID_; }
  [[nodiscard]] int scrollToken() const { return scrollToken_; }

  // One increment of the scroll token, `seconds` from now.
  Q_INVOKABLE void bumpScroll(double seconds);
  // The pointer entered or left a message's bubble; leaving clears the hover only when it still
  // names that message.
  Q_INVOKABLE void hoverEntered(const QString& messageID);
  Q_INVOKABLE void hoverLeft(const QString& messageID);
  // The copy button: copies `text`, shows the copied state, and ends it 1.2 s after this press
  // when it still names this message, so a second press does not lengthen it.
  Q_INVOKABLE void pressCopy(const QString& messageID, const QString& text);
  // The context menu's copy: copies `text` and leaves the copied state alone.
  Q_INVOKABLE void copyText(const QString& text);

 Q_SIGNALS:
  void hoveredMessageIDChanged();
  void copiedMessageIDChanged();
  void scrollTokenChanged();

 private:
  void later(Clock::Duration delay, std::function<void()> task);
  void setCopiedMessageID(const QString& id);

  MainQueue& queue_;
  Pasteboard pasteboard_;
  QString hoveredMessageID_;
  QString copiedMessageID_;
  int scrollToken_ = 0;
  std::vector<MainQueue::Scheduled> pending_;
};

}  // namespace corvane
