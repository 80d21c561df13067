// The first-run guide as QML sees it, the `UsageGuideState` singleton: the step (the enumeration
// `Step`), whether the guide shows, the header's texts in the interface language, and the guide's
// operations.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>

#include "Services/Navigation/AppNavigator.hpp"
#include "Views/Guide/UsageGuideCard.hpp"
#include "Views/Guide/UsageGuideState.hpp"

class QQmlEngine;
class QJSEngine;

namespace corvane {

class UsageGuideStateObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(UsageGuideState)
  QML_SINGLETON
  Q_PROPERTY(Step step READ step NOTIFY stepChanged)
  Q_PROPERTY(bool isPresented READ isPresented NOTIFY presentedChanged)
  // "guide.<step>.title" and "guide.<step>.subtitle".
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY textsChanged)
  // "1 / 5", and what a screen reader says for it.
  Q_PROPERTY(QString counter READ counter NOTIFY textsChanged)
  Q_PROPERTY(QString counterAccessibleLabel READ counterAccessibleLabel NOTIFY textsChanged)

 public:
  enum class Step { Welcome, Scan, Review, Setup, Ready };
  Q_ENUM(Step)

  // Follows `state`, which must outlive the object, as `navigator` and `notifications` must.
  UsageGuideStateObject(UsageGuideState& state, AppNavigator& navigator,
                        NotificationCenter& notifications, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(UsageGuideStateObject)

  // The QML singleton, on the shared state.
  static UsageGuideStateObject* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  [[nodiscard]] Step step() const { return static_cast<Step>(state_.step()); }
  [[nodiscard]] bool isPresented() const { return state_.isPresented(); }
  [[nodiscard]] QString title() const;
  [[nodiscard]] QString subtitle() const;
  [[nodiscard]] QString counter() const;
  [[nodiscard]] QString counterAccessibleLabel() const;

  Q_INVOKABLE void next() { state_.next(); }
  Q_INVOKABLE void back() { state_.back(); }
  // Skip: closes the guide as seen.
  Q_INVOKABLE void skip() { state_.closeAsSeen(); }
  Q_INVOKABLE void replay() { state_.replay(); }
  // Leaving the guide for the settings page: closes it as seen and shows the settings page.
  Q_INVOKABLE void openSettings();
  // The same, with the assistant's section of the settings page in sight.
  Q_INVOKABLE void openAssistantSettings();
  [[nodiscard]] Q_INVOKABLE static corvane::UsageGuideCard card(double overlayWidth,
                                                                double overlayHeight) {
    return UsageGuideCard::in(overlayWidth, overlayHeight);
  }

 Q_SIGNALS:
  void stepChanged();
  void presentedChanged();
  void textsChanged();

 private:
  void update();

  UsageGuideState& state_;
  AppNavigator& navigator_;
  UsageGuideStep shownStep_;
  bool shownPresented_;
  Connection changes_;
  Connection localeObserver_;
  Connection defaultsObserver_;
};

}  // namespace corvane
