/*
 * Tracks hover, copy feedback and scroll requests for the chat body. Hover changes apply at once,
 * while scroll bumps and the end of the copy feedback go through later(), which keeps a handle to
 * each waiting task. The setters signal only real changes, but every scroll bump signals, since
 * the token's change is itself the message.
 */
#include "Views/Pogwell/Chat/PogwellChatBodyState.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace corvane {

PogwellChatBodyState::PogwellChatBodyState(QObject* parent)
    : PogwellChatBodyState(
          MainQueue::shared(),
          [](const QString& text) {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(text);
          },
          parent) {}

PogwellChatBodyState::PogwellChatBodyState(MainQueue& queue, Pasteboard pasteboard, QObject* parent)
    : QObject(parent), queue_(queue), pasteboard_(std::move(pasteboard)) {}

// The waiting tasks capture `this`, so they must not run once the state is gone.
PogwellChatBodyState::~PogwellChatBodyState() {
  for (const MainQueue::Scheduled& task : pending_) {
    task.cancel();
  }
}

void PogwellChatBodyState::later(Clock::Duration delay, std::function<void()> task) {
  std::erase_if(pending_, [](const MainQueue::Scheduled& entry) { return entry.isCancelled(); });
  // The handle is cancelled once the task ran, so the list only holds what is still to come.
  auto done = std::make_shared<MainQueue::Scheduled>();
  *done = queue_.postAfter(delay, [task = std::move(task), done] {
    // The handle is marked before the task runs, so a later() call made inside the task can
    // already drop this entry.
    done->cancel();
    task();
  });
  pending_.push_back(*done);
}

void PogwellChatBodyState::bumpScroll(double seconds) {
  // A negative, infinite or NaN delay becomes 0, because converting a non-finite value to clock
  // ticks is undefined; the bump is still posted to the queue.
  const auto delay = std::chrono::duration_cast<Clock::Duration>(
      std::chrono::duration<double>(std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0));
  later(delay, [this] {
    ++scrollToken_;
    Q_EMIT scrollTokenChanged();
  });
}

void PogwellChatBodyState::hoverEntered(const QString& messageID) {
  if (hoveredMessageID_ != messageID) {
    hoveredMessageID_ = messageID;
    Q_EMIT hoveredMessageIDChanged();
  }
}

void PogwellChatBodyState::hoverLeft(const QString& messageID) {
  // If the pointer moves from A to B and B's enter comes first, A's late leave no longer matches
  // and B stays hovered.
  if (hoveredMessageID_ == messageID && !messageID.isEmpty()) {
    hoveredMessageID_.clear();
    Q_EMIT hoveredMessageIDChanged();
  }
}

void PogwellChatBodyState::pressCopy(const QString& messageID, const QString& text) {
  pasteboard_(text);
  setCopiedMessageID(messageID);
  // With A pressed at 0 s and B at 0.5 s, A's reset at 1.2 s finds B and does nothing; B's own
  // reset clears it at 1.7 s.
  later(copiedDuration, [this, messageID] {
    if (copiedMessageID_ == messageID) {
      setCopiedMessageID({});
    }
  });
}

void PogwellChatBodyState::copyText(const QString& text) {
  pasteboard_(text);
}

void PogwellChatBodyState::setCopiedMessageID(const QString& id) {
  if (copiedMessageID_ != id) {
    copiedMessageID_ = id;
    Q_EMIT copiedMessageIDChanged();
  }
}

}  // namespace corvane
