// The QML face of the navigator's assistant actions: action cards hand their action over as an
// object, and the window asks the quit question the navigator puts.
#include <utility>

#include "Services/Navigation/AppNavigatorObject.hpp"

namespace corvane {
namespace {

// A missing, undefined or null entry gives nothing, while an empty string is kept as a present
// value. Fields read with `value_or("")` treat the two cases alike; the optional fields of an
// action keep them apart.
std::optional<std::string> textField(const QVariantMap& map, const char* key) {
  const QVariant value = map.value(QString::fromLatin1(key));
  if (!value.isValid() || value.isNull()) {
    return std::nullopt;
  }
  return value.toString().toStdString();
}

}  // namespace

// The confirm callback captures `this`, so it must leave the navigator before the object dies. The
// support is read, changed and written back whole, which keeps its other members as they were.
AppNavigatorObject::~AppNavigatorObject() {
  AppNavigator::QuitSupport support = navigator_.quitSupport();
  support.confirm = nullptr;
  navigator_.setQuitSupport(std::move(support));
}

void AppNavigatorObject::becomeQuitConfirmer() {
  AppNavigator::QuitSupport support = navigator_.quitSupport();
  support.confirm = [this](AppNavigator::QuitPrompt prompt, std::function<void(bool)> answer) {
    // Only one question can be open. The earlier one is answered with false before its callback is
    // overwritten, so whoever asked it still hears back.
    if (pendingQuitAnswer_) {
      std::exchange(pendingQuitAnswer_, {})(false);
    }
    // Stored before the signal goes out, because a directly connected handler may call
    // `answerQuitConfirmation` while the emit is still running.
    pendingQuitAnswer_ = std::move(answer);
    Q_EMIT quitConfirmationRequested(
        QString::fromStdString(prompt.message), QString::fromStdString(prompt.informativeText),
        QString::fromStdString(prompt.quitTitle), QString::fromStdString(prompt.cancelTitle));
  };
  navigator_.setQuitSupport(std::move(support));
  notices_ = navigator_.assistantNotice().connect(
      [this](const std::string& text) { Q_EMIT assistantNotice(QString::fromStdString(text)); });
}

void AppNavigatorObject::answerQuitConfirmation(bool confirmed) {
  if (pendingQuitAnswer_) {
    // The member is emptied before the callback runs: a second answer finds nothing to call, and a
    // callback that leads to a new question doesn't have that question's answer wiped afterwards.
    std::exchange(pendingQuitAnswer_, {})(confirmed);
  }
}

std::optional<TovikAction> AppNavigatorObject::actionFrom(const QVariantMap& map) {
  // A missing kind is looked up as the empty string, so it takes the same path as an unknown one.
  const std::optional<TovikAction::Kind> kind =
      fromRaw<TovikAction::Kind>(textField(map, "kind").value_or(""));
  if (!kind) {
    return std::nullopt;
  }
  TovikAction action;
  action.id = textField(map, "id").value_or("");
  action.kind = *kind;
  action.title = textField(map, "title").value_or("");
  action.detail = textField(map, "detail").value_or("");
  action.appName = textField(map, "appName");
  action.bundleID = textField(map, "bundleID");
  action.appPath = textField(map, "appPath");
  const QVariant pid = map.value(QStringLiteral("processPID"));
  bool isNumber = false;
  const qlonglong number = pid.toLongLong(&isNumber);
  // The PID stays unset unless the conversion succeeds: 412 or the text "412" gives 412, the text
  // "abc" gives none.
  if (pid.isValid() && !pid.isNull() && isNumber) {
    action.processPID = number;
  }
  action.processName = textField(map, "processName");
  action.metric = textField(map, "metric");
  return action;
}

void AppNavigatorObject::handle(const QVariantMap& action) {
  if (const std::optional<TovikAction> parsed = actionFrom(action)) {
    navigator_.handle(*parsed);
  }
}

}  // namespace corvane
