/*
 * Captures accessibility events through Qt's process-wide update handler and turns them into lists
 * that tests can compare. start() installs the static handle() and points recordingLog_ at the
 * log; handle() gives each event to record(), which copies its facts into entries_, and then
 * passes it to the handler installed before. entries() and announcements() only read that list, so
 * they still work after stop(). The handler and recordingLog_ are shared by all logs, so start()
 * and stop() must keep the two in step.
 */
#include "AccessibleEventLog.hpp"

#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QVariantMap>

#include "AccessibleFacts.hpp"

namespace corvane::testing {

AccessibleEventLog* AccessibleEventLog::recordingLog_ = nullptr;

namespace {

bool speaksChanges(int role) {
  return role == QAccessible::StatusBar || role == QAccessible::AlertMessage ||
         role == QAccessible::Notification;
}

// The flags tell which states changed, not what they became: a box being unticked gives "checked"
// just as one being ticked does.
QStringList changedStates(const QAccessible::State& state) {
  QStringList names;
  const auto add = [&](bool changed, const char* name) {
    if (changed) {
      names.append(QString::fromLatin1(name));
    }
  };
  add(state.checked, "checked");
  add(state.checkStateMixed, "mixed");
  add(state.selected, "selected");
  add(state.focused, "focused");
  add(state.pressed, "pressed");
  add(state.expanded, "expanded");
  add(state.collapsed, "collapsed");
  add(state.disabled, "disabled");
  add(state.busy, "busy");
  add(state.invisible, "invisible");
  return names;
}

}  // namespace

AccessibleEventLog::~AccessibleEventLog() {
  stop();
}

bool AccessibleEventLog::start() {
  // The other log must put its earlier handler back first. Otherwise previous_ would become
  // handle() itself, which would then call itself without end.
  if (recordingLog_ != nullptr && recordingLog_ != this) {
    recordingLog_->stop();
  }
  entries_.clear();
  // The bridge learns from the accessibility bus whether assistive technology is on, after its
  // first use, over D-Bus.
  const QDeadlineTimer deadline(5000);
  // The answer arrives through the event loop, so a plain sleep here would not let it in.
  while (!QAccessible::isActive() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  // A log restarted while recording keeps the handler it saved, for the same reason. The handler
  // goes in even when the wait ran out, so a start() that returned false is still undone by
  // stop().
  if (!recording_) {
    previous_ = QAccessible::installUpdateHandler(&AccessibleEventLog::handle);
    recording_ = true;
  }
  recordingLog_ = this;
  return QAccessible::isActive();
}

void AccessibleEventLog::stop() {
  // Without this, a second stop(), such as the destructor's, would install a null handler over the
  // one just restored.
  if (!recording_) {
    return;
  }
  QAccessible::installUpdateHandler(previous_);
  previous_ = nullptr;
  recording_ = false;
  if (recordingLog_ == this) {
    recordingLog_ = nullptr;
  }
}

void AccessibleEventLog::handle(QAccessibleEvent* event) {
  if (recordingLog_ != nullptr) {
    recordingLog_->record(event);
    if (recordingLog_->previous_ != nullptr) {
      recordingLog_->previous_(event);
    }
  }
}

// Role and texts are copied now, since the item may be renamed or destroyed before a test reads
// the log. Without a valid interface they stay 0 and empty, but the event is still stored.
void AccessibleEventLog::record(QAccessibleEvent* event) {
  Entry entry;
  entry.type = event->type();
  entry.object = event->object();
  if (entry.object != nullptr) {
    entry.objectName = entry.object->objectName();
  }
  if (QAccessibleInterface* face = event->accessibleInterface();
      face != nullptr && face->isValid()) {
    entry.role = face->role();
    entry.name = face->text(QAccessible::Name);
    entry.description = face->text(QAccessible::Description);
  }
  if (event->type() == QAccessible::ValueChanged) {
    entry.value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
  } else if (event->type() == QAccessible::StateChanged) {
    entry.states = changedStates(static_cast<QAccessibleStateChangeEvent*>(event)->changedStates());
  }
  entries_.append(entry);
}

QVariantList AccessibleEventLog::entries(const QString& typeName) const {
  QVariantList list;
  for (const Entry& entry : entries_) {
    const QString name = AccessibleFacts::eventName(entry.type);
    if (!typeName.isEmpty() && name != typeName) {
      continue;
    }
    list.append(QVariantMap{{QStringLiteral("type"), entry.type},
                            {QStringLiteral("typeName"), name},
                            {QStringLiteral("role"), entry.role},
                            {QStringLiteral("roleName"), AccessibleFacts::roleName(entry.role)},
                            {QStringLiteral("name"), entry.name},
                            {QStringLiteral("description"), entry.description},
                            {QStringLiteral("objectName"), entry.objectName},
                            {QStringLiteral("object"), QVariant::fromValue(entry.object.data())},
                            {QStringLiteral("value"), entry.value},
                            {QStringLiteral("states"), entry.states}});
  }
  return list;
}

QStringList AccessibleEventLog::announcements() const {
  QStringList spoken;
  for (const Entry& entry : entries_) {
    // A status bar renamed to "Saved" is spoken, but one that merely appears with that name is
    // not. An Alert event counts whatever its role; blank names are dropped and repeats are kept.
    const bool changed = entry.type == QAccessible::NameChanged && speaksChanges(entry.role);
    const bool shown =
        entry.type == QAccessible::ObjectShow &&
        (entry.role == QAccessible::AlertMessage || entry.role == QAccessible::Notification);
    const bool alert = entry.type == QAccessible::Alert;
    if ((changed || shown || alert) && !entry.name.trimmed().isEmpty()) {
      spoken.append(entry.name);
    }
  }
  return spoken;
}

}  // namespace corvane::testing
