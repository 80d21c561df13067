/*
 * Holds the overlay's state and links the chat session, the pet and the stored preferences.
 * Notifications are brought to the object's thread by onMain() and then update the cached
 * preferences, the chat or the pet. The pet's position is a stored offset plus a live drag, and
 * the panel, pill and bubble frames are all derived from the pet's frame. Opening and closing goes
 * through setIsOpen(), which tells the pet and clamps the position again for the new pet size.
 */
#include "Views/Pogwell/PogwellOverlayModel.hpp"

#include <QMetaObject>
#include <QQmlEngine>
#include <QThread>

#include "Foundation/Identity/ShellNotifications.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Services/AI/AIClient.hpp"
#include "Services/Diagnostic/DiagnosticScanService.hpp"
#include "Services/Pet/PetOverlayGeometry.hpp"
#include "Views/Monitor/MonitorAIAssist.hpp"
#include "Views/Pogwell/PogwellOverlayRules.hpp"
#include "Views/Pogwell/PogwellTexts.hpp"

namespace corvane {
namespace {

// preferenceWritten() has no branch for these keys, so saving the offset does not set off further
// work there.
constexpr const char* dragXKey = "pet.drag.x";
constexpr const char* dragYKey = "pet.drag.y";

QList<PogwellMenuEntry> menuEntries(const std::vector<PogwellTexts::MenuEntry>& entries) {
  QList<PogwellMenuEntry> list;
  for (const auto& entry : entries) {
    list.append({.item = QString::fromStdString(entry.item),
                 .title = QString::fromStdString(entry.title),
                 .enabled = entry.enabled,
                 .checked = entry.checked,
                 .symbol = entry.checked ? QStringLiteral("checkmark") : QString()});
  }
  return list;
}

}  // namespace

// Binds the model to the application's shared services. The language is a function, so each text
// is built with the language current at that moment.
PogwellOverlayEnvironment PogwellOverlayEnvironment::application() {
  return {
      .defaults = &UserDefaults::standard(),
      .notifications = &NotificationCenter::shared(),
      .makeChat = [] { return std::make_unique<AIChatObject>(); },
      .makePet = [] { return PogwellPet::application(); },
      .refreshReport = [] { DiagnosticScanService::shared().refreshCachedReport(); },
      .language = [] { return currentAppLanguage(); },
  };
}

PogwellOverlayModel::PogwellOverlayModel(QObject* parent)
    : PogwellOverlayModel(PogwellOverlayEnvironment::application(), parent) {}

// The factories are read from environment_, so it must be declared before chat_ and pet_: members
// are initialised in declaration order.
PogwellOverlayModel::PogwellOverlayModel(PogwellOverlayEnvironment environment, QObject* parent)
    : QObject(parent),
      environment_(std::move(environment)),
      chat_(environment_.makeChat()),
      pet_(environment_.makePet()) {
  // The model owns the chat object, so the QML engine must not garbage-collect it when it is
  // handed to QML.
  QQmlEngine::setObjectOwnership(chat_.get(), QQmlEngine::CppOwnership);
  UserDefaults& defaults = *environment_.defaults;
  // These fallbacks must match the ones in preferenceWritten(), or writing an unrelated value
  // could look like a change.
  aiEnabled_ = defaults.boolean("ai.enabled").valueOr(true);
  aiModeRaw_ = defaults.string("ai.mode").valueOr("cloud");
  skinRaw_ = defaults.string("pet.skin").valueOr("knight");
  languageRaw_ = defaults.string("app.language").valueOr("zh-Hans");
  shouldShowPet_ = PogwellOverlayRules::shouldShowPet(chat_->session().settings());

  settingsChanges_ = chat_->session().changed().connect([this](AIChatViewModel::Property property) {
    if (property == AIChatViewModel::Property::settings) {
      updateShouldShowPet();
    } else if (property == AIChatViewModel::Property::intensity) {
      Q_EMIT intensityLabelChanged();
    }
  });
  // The flag is set before the refresh so that the refresh sees the new sending state.
  connect(chat_.get(), &AIChatObject::isSendingChanged, this, [this] {
    pet_->setAISending(chat_->isSending());
    pet_->refresh();
  });

  NotificationCenter& center = *environment_.notifications;
  defaultsObserver_ = center.addObserver(
      std::string(UserDefaults::didChangeNotification), [this](const Notification& notification) {
        auto key =
            notification.value<std::string>(std::string(UserDefaults::changedKeyUserInfoKey));
        // A change notification that names no key is ignored.
        if (key) {
          onMain([key = std::move(*key)](PogwellOverlayModel& model) {
            model.preferenceWritten(key);
          });
        }
      });
  aiSettingsObserver_ = center.addObserver(
      std::string(NotificationName::aiSettingsDidChange), [this](const Notification&) {
        onMain([](PogwellOverlayModel& model) { model.aiSettingsChanged(); });
      });
  addressObserver_ = center.addObserver(
      std::string(MonitorAIAssist::ipExitChangedNotification),
      [this](const Notification& notification) {
        // The notification is captured by value, because the work may run after this callback has
        // returned.
        onMain([notification](PogwellOverlayModel& model) { model.addressChanged(notification); });
      });
}

// The callbacks capture `this`, so they are disconnected before the members they use are
// destroyed.
PogwellOverlayModel::~PogwellOverlayModel() {
  defaultsObserver_.disconnect();
  aiSettingsObserver_.disconnect();
  addressObserver_.disconnect();
  settingsChanges_.disconnect();
}

// Runs the work at once on the object's own thread. From another thread invokeMethod queues it to
// that thread's event loop, so the caller must not expect it to be done on return.
void PogwellOverlayModel::onMain(std::function<void(PogwellOverlayModel&)> work) {
  if (QThread::currentThread() == thread()) {
    work(*this);
    return;
  }
  QMetaObject::invokeMethod(this, [this, work = std::move(work)] { work(*this); });
}

bool PogwellOverlayModel::aiOff() const {
  return PogwellOverlayRules::assistantOff(aiEnabled_, aiModeRaw_);
}

void PogwellOverlayModel::setDockInset(qreal inset) {
  if (inset != dockInset_) {
    dockInset_ = inset;
    Q_EMIT dockInsetChanged();
  }
}

// A missing or unreadable value counts as 0, which petLayerAppeared() relies on to recognise a
// position not yet set.
double PogwellOverlayModel::readReal(const char* key) const {
  return environment_.defaults->real(key).valueOr(0.0);
}

QPointF PogwellOverlayModel::savedOffset() const {
  return {readReal(dragXKey), readReal(dragYKey)};
}

// Signals even when the offset is unchanged, because callers may also have altered the live drag,
// the overlay size or the pet size.
void PogwellOverlayModel::writeOffset(QPointF offset) {
  // A failed write leaves the offset in force for this run; nothing to tell the user.
  (void)environment_.defaults->set(dragXKey, offset.x());
  (void)environment_.defaults->set(dragYKey, offset.y());
  Q_EMIT geometryChanged();
}

qreal PogwellOverlayModel::petSize() const {
  return PogwellOverlayRules::petSize(isOpen_);
}

// Adds the live drag to the saved offset and clamps the sum: saved (10, -20) with a drag of (5, 5)
// asks for (15, -15). Nothing is stored here, so reading the frame during a drag leaves the saved
// offset alone.
QRectF PogwellOverlayModel::petFrame() const {
  const QPointF saved = savedOffset();
  const QPointF offset = PogwellOverlayRules::clampOffset(
      {saved.x() + liveDrag_.width(), saved.y() + liveDrag_.height()}, overlaySize_, petSize());
  return PogwellOverlayRules::petFrame(overlaySize_, offset, petSize());
}

// Placed from petFrame(), so the panel moves along with a drag in progress.
QRectF PogwellOverlayModel::panelFrame() const {
  return PetOverlayGeometry::popupFrame(petFrame(), overlaySize_,
                                        PogwellOverlayRules::panelPreferredSize(windowSize_),
                                        PogwellOverlayRules::margin);
}

QRectF PogwellOverlayModel::pillFrame() const {
  return PetOverlayGeometry::popupFrame(
      petFrame(), overlaySize_, {PogwellOverlayRules::pillWidth, PogwellOverlayRules::pillHeight},
      PogwellOverlayRules::margin);
}

QRectF PogwellOverlayModel::bubbleFrame() const {
  return PetOverlayGeometry::popupFrame(
      petFrame(), overlaySize_,
      {PogwellOverlayRules::bubbleWidth(windowSize_.width()), PogwellOverlayRules::bubbleHeight},
      PogwellOverlayRules::margin);
}

void PogwellOverlayModel::setOverlaySize(QSizeF size) {
  if (size == overlaySize_) {
    return;
  }
  overlaySize_ = size;
  reclamp();
}

// Drops any live drag and stores the saved offset again, clamped to the current overlay and pet
// size. Call it after either size changes.
void PogwellOverlayModel::reclamp() {
  windowSize_ = overlaySize_;
  liveDrag_ = QSizeF(0, 0);
  writeOffset(PogwellOverlayRules::clampOffset(savedOffset(), overlaySize_, petSize()));
}

// The translation replaces the previous one, so it must be the total since the drag began, not a
// step.
void PogwellOverlayModel::applyLiveDrag(QSizeF translation) {
  liveDrag_ = translation;
  Q_EMIT geometryChanged();
}

void PogwellOverlayModel::endDrag(QSizeF translation) {
  windowSize_ = overlaySize_;
  const QPointF saved = savedOffset();
  // Cleared before writeOffset() signals, or petFrame() would count the drag twice: a saved x of
  // 40 moved by 25 is 65, not 90.
  liveDrag_ = QSizeF(0, 0);
  writeOffset(PogwellOverlayRules::clampOffset(
      {saved.x() + translation.width(), saved.y() + translation.height()}, overlaySize_,
      petSize()));
}

void PogwellOverlayModel::resetPosition() {
  liveDrag_ = QSizeF(0, 0);
  // Stored without clamping; petFrame() clamps it when read. The negative y is the same start
  // position petLayerAppeared() uses.
  writeOffset({0, -dockInset_});
}

void PogwellOverlayModel::setIsOpen(bool open) {
  if (open == isOpen_) {
    return;
  }
  // The new state must be in place before reclamp(), since petSize() depends on it.
  isOpen_ = open;
  Q_EMIT isOpenChanged();
  pet_->setChatOpen(open);
  if (open) {
    pet_->clearBanter();
  }
  pet_->refresh();
  reclamp();
}

// openRequested is sent even when the state already matches, whereas isOpenChanged follows only a
// real change.
void PogwellOverlayModel::requestOpen(bool open) {
  setIsOpen(open);
  Q_EMIT openRequested(open);
}

void PogwellOverlayModel::setShowPill(bool show) {
  if (show != showPill_) {
    showPill_ = show;
    Q_EMIT showPillChanged();
  }
}

void PogwellOverlayModel::openChat() {
  setShowPill(false);
  requestOpen(true);
  chat_->reloadSettings();
  // setIsOpen() returns early if the chat was already open, so this call makes sure the position
  // is clamped in that case too.
  reclamp();
}

void PogwellOverlayModel::toggleChat() {
  if (isOpen_) {
    requestOpen(false);
    setShowPill(false);
    return;
  }
  openChat();
}

// Differs from closeChat() only in leaving the pill on show.
void PogwellOverlayModel::collapseChat() {
  requestOpen(false);
  setShowPill(true);
}

void PogwellOverlayModel::closeChat() {
  requestOpen(false);
  setShowPill(false);
}

// Brings position, chat settings and pet in line with the current state when the layer appears.
// The pet is started first, then given the open, off and sending flags, with the last refresh
// coming after all of them.
void PogwellOverlayModel::petLayerAppeared() {
  windowSize_ = overlaySize_;
  const QPointF saved = savedOffset();
  // Exactly (0, 0) is taken as not yet placed, so y starts at the negative dock inset: an inset of
  // 60 gives -60. This precedes reclamp(), which clamps the value and signals it.
  if (saved.x() == 0 && saved.y() == 0) {
    (void)environment_.defaults->set(dragYKey, -dockInset_);
  }
  reclamp();
  chat_->reloadSettings();
  pet_->start();
  pet_->setChatOpen(isOpen_);
  if (isOpen_) {
    pet_->clearBanter();
  }
  pet_->refresh();
  pet_->setAIOff(aiOff());
  pet_->setAISending(chat_->isSending());
  pet_->refresh();
}

void PogwellOverlayModel::petLayerLeft() {
  pet_->stop();
}

void PogwellOverlayModel::windowVisibilityReported(bool visible) {
  if (visible) {
    pet_->start();
  } else {
    pet_->stop();
  }
}

// May be reached both from the session's settings signal and from aiSettingsChanged(); the
// comparison keeps a second call from signalling again.
void PogwellOverlayModel::updateShouldShowPet() {
  const bool show = PogwellOverlayRules::shouldShowPet(chat_->session().settings());
  if (show != shouldShowPet_) {
    shouldShowPet_ = show;
    Q_EMIT shouldShowPetChanged();
  }
}

// Re-reads the preference behind a written key and acts only if it differs from the cached value.
// Keys without a branch are ignored.
void PogwellOverlayModel::preferenceWritten(const std::string& key) {
  UserDefaults& defaults = *environment_.defaults;
  if (key == "ai.enabled" || key == "ai.mode") {
    const bool enabled = defaults.boolean("ai.enabled").valueOr(true);
    std::string mode = defaults.string("ai.mode").valueOr("cloud");
    // Writing the same value again stops here and does not reload the chat settings.
    if (enabled == aiEnabled_ && mode == aiModeRaw_) {
      return;
    }
    aiEnabled_ = enabled;
    aiModeRaw_ = std::move(mode);
    Q_EMIT preferencesChanged();
    // aiOff() reads the cached fields, so they must be updated first.
    pet_->setAIOff(aiOff());
    chat_->reloadSettings();
  } else if (key == "pet.skin") {
    std::string skin = defaults.string("pet.skin").valueOr("knight");
    if (skin != skinRaw_) {
      skinRaw_ = std::move(skin);
      Q_EMIT preferencesChanged();
    }
  } else if (key == "app.language") {
    std::string language = defaults.string("app.language").valueOr("zh-Hans");
    if (language == languageRaw_) {
      return;
    }
    languageRaw_ = std::move(language);
    // A line already on show was made in the old language, so it is cleared, and the report is
    // refreshed before the texts are announced as changed.
    pet_->clearBanter();
    environment_.refreshReport();
    Q_EMIT languageChanged();
    // The label's text depends on the language as well as on the intensity.
    Q_EMIT intensityLabelChanged();
  }
}

void PogwellOverlayModel::aiSettingsChanged() {
  // Reloaded first, because the visibility below is decided from the session's settings.
  chat_->reloadSettings();
  updateShouldShowPet();
  // With the pet hidden, the chat is closed as well and the pet stops.
  if (!shouldShowPet_) {
    requestOpen(false);
    pet_->stop();
  }
}

// The same line goes to the pet and into the chat; a notification without a "line" text does
// nothing.
void PogwellOverlayModel::addressChanged(const Notification& notification) {
  const auto line = notification.value<std::string>("line");
  if (!line) {
    return;
  }
  pet_->announce(QString::fromStdString(*line));
  chat_->appendNotice(QString::fromStdString(*line));
}

PogwellOverlayTexts PogwellOverlayModel::texts() const {
  using PogwellTexts::Literal;
  const AppLanguage language = environment_.language();
  const auto literal = [language](Literal which) {
    return qtText(PogwellTexts::literal(which, language));
  };
  return {.openChat = literal(Literal::openChat),
          .resetPosition = literal(Literal::resetPosition),
          .minimizeChat = literal(Literal::minimizeChat),
          .intensityTooltip = literal(Literal::intensityTooltip)};
}

QString PogwellOverlayModel::intensityLabel() const {
  return qtText(
      PogwellTexts::intensityShort(chat_->session().intensity(), environment_.language()));
}

QList<PogwellMenuEntry> PogwellOverlayModel::panelMenu() const {
  const AIChatViewModel& session = chat_->session();
  std::optional<std::string> model;
  // Without a resolved endpoint the model name stays absent, and the menu builder receives an
  // empty optional.
  if (const auto endpoint = AIClient::resolveEndpoint(session.settings())) {
    model = endpoint->model;
  }
  return menuEntries(PogwellTexts::panelMenu(environment_.language(), session.intensity(), model,
                                             !session.messages().empty()));
}

void PogwellOverlayModel::chooseMenuItem(const QString& item) {
  static const QString intensityPrefix = QStringLiteral("intensity.");
  if (item.startsWith(intensityPrefix)) {
    // Cuts the ten characters of the prefix and passes on the rest as the intensity's raw text.
    chat_->setIntensity(item.mid(intensityPrefix.size()));
  } else if (item == QStringLiteral("reset")) {
    resetPosition();
  } else if (item == QStringLiteral("clear")) {
    chat_->clear();
  } else if (item == QStringLiteral("open")) {
    openChat();
  }
}

// The "open" and "reset" items use the same names that chooseMenuItem() tests for, so the two must
// change together.
QList<PogwellPetMenuEntry> PogwellOverlayModel::petMenu() const {
  using PogwellTexts::Literal;
  const AppLanguage language = environment_.language();
  return {{.item = QStringLiteral("open"),
           .title = qtText(PogwellTexts::literal(Literal::openChat, language))},
          {.item = QStringLiteral("reset"),
           .title = qtText(PogwellTexts::literal(Literal::resetPosition, language))},
          {.item = QStringLiteral("settings"),
           .title = QString::fromStdString(L10n::string("pet.open_settings"))}};
}

PogwellOverlayRules::BubbleText PogwellOverlayModel::bubbleText(qreal measuredWidth) const {
  return PogwellOverlayRules::bubbleText(measuredWidth, windowSize_.width());
}

QString PogwellOverlayModel::popupKind(bool open, bool pill, bool hasBanterLine) {
  return qtText(rawValue(PogwellOverlayRules::popup(open, pill, hasBanterLine)));
}

}  // namespace corvane
