/*
 * Puts the guide's state in front of QML and turns its one change signal into separate ones for
 * the step, the texts and the visibility. Property reads go straight to the state, so the two
 * shown members serve only to tell what differs since the last announcement. The texts are looked
 * up on each read, and a notification of a locale or defaults change announces them again. Leaving
 * for the settings closes the guide and then changes the route.
 */
#include "Views/Guide/UsageGuideStateObject.hpp"

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/L10n.hpp"

namespace corvane {
namespace {

std::string_view titleKey(UsageGuideStep step) {
  switch (step) {
    case UsageGuideStep::welcome:
      return textKey("guide.welcome.title");
    case UsageGuideStep::scan:
      return textKey("guide.scan.title");
    case UsageGuideStep::review:
      return textKey("guide.review.title");
    case UsageGuideStep::setup:
      return textKey("guide.setup.title");
    case UsageGuideStep::ready:
      // The last step leaves the switch for the return below, so a value outside the enumeration
      // also gets a key.
      break;
  }
  return textKey("guide.ready.title");
}

std::string_view subtitleKey(UsageGuideStep step) {
  switch (step) {
    case UsageGuideStep::welcome:
      return textKey("guide.welcome.subtitle");
    case UsageGuideStep::scan:
      return textKey("guide.scan.subtitle");
    case UsageGuideStep::review:
      return textKey("guide.review.subtitle");
    case UsageGuideStep::setup:
      return textKey("guide.setup.subtitle");
    case UsageGuideStep::ready:
      break;
  }
  return textKey("guide.ready.subtitle");
}

constexpr std::int64_t stepCount = static_cast<std::int64_t>(allCases<UsageGuideStep>().size());

}  // namespace

UsageGuideStateObject::UsageGuideStateObject(UsageGuideState& state, AppNavigator& navigator,
                                             NotificationCenter& notifications, QObject* parent)
    : QObject(parent),
      state_(state),
      navigator_(navigator),
      shownStep_(state.step()),
      shownPresented_(state.isPresented()) {
  // The shown members are already filled from the state, so the first update announces only what
  // has changed since construction.
  changes_ = state_.changed().connect([this] { update(); });
  // Nothing is cached, so announcing the texts is enough for QML to fetch them in the new
  // language.
  const auto onLanguage = [this](const Notification&) { Q_EMIT textsChanged(); };
  localeObserver_ = observeOnObject(
      notifications, std::string(LanguageResolver::localeDidChangeNotification), *this, onLanguage);
  defaultsObserver_ = observeOnObject(
      notifications, std::string(UserDefaults::didChangeNotification), *this, onLanguage);
}

UsageGuideStateObject* UsageGuideStateObject::create(QQmlEngine*, QJSEngine*) {
  // Made without a parent, since the QML engine takes ownership of the object a singleton's create
  // function returns.
  return new UsageGuideStateObject(UsageGuideState::shared(), AppNavigator::shared(),
                                   NotificationCenter::shared());
}

void UsageGuideStateObject::openSettings() {
  // The guide is closed before the route changes, so whoever reacts to the new route finds it no
  // longer presented.
  state_.closeAsSeen();
  navigator_.setRoute(AppRoute::settings);
}

void UsageGuideStateObject::openAssistantSettings() {
  // Before the route, so a settings page made for it finds the section.
  navigator_.setSettingsFocusSection("settings.ai_privacy");
  openSettings();
}

QString UsageGuideStateObject::title() const {
  return QString::fromStdString(L10n::string(titleKey(state_.step())));
}

QString UsageGuideStateObject::subtitle() const {
  return QString::fromStdString(L10n::string(subtitleKey(state_.step())));
}

QString UsageGuideStateObject::counter() const {
  // Steps are numbered from 0 and counted from 1 for the reader: scan is number 1 and shows as 2
  // of 5.
  return QString::fromStdString(L10n::format(
      "guide.counter", {FormatArgument(stepNumber(state_.step()) + 1), FormatArgument(stepCount)}));
}

QString UsageGuideStateObject::counterAccessibleLabel() const {
  return QString::fromStdString(L10n::format(
      "guide.step", {FormatArgument(stepNumber(state_.step()) + 1), FormatArgument(stepCount)}));
}

void UsageGuideStateObject::update() {
  // Finishing on the last step keeps the step, so only presentedChanged follows; moving from
  // welcome to scan gives stepChanged and textsChanged. Each shown member is updated before its
  // signal, so a handler that moves the guide again is compared with the new value.
  if (shownStep_ != state_.step()) {
    shownStep_ = state_.step();
    Q_EMIT stepChanged();
    Q_EMIT textsChanged();
  }
  if (shownPresented_ != state_.isPresented()) {
    shownPresented_ = state_.isPresented();
    Q_EMIT presentedChanged();
  }
}

}  // namespace corvane
