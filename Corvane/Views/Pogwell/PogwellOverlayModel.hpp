// The mascot overlay behind `PogwellOverlay.qml`: the window's one chat session and pet
// coordinator, the pet's saved and live drag offsets ("pet.drag.x", "pet.drag.y"), the chat's
// three states (closed, collapsed to the pill, open) and what each event of the window, the
// preferences and the assistant does to the pet and the chat. Main thread only; notifications
// posted elsewhere are handled on the main thread.
#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Localization/AppLanguage.hpp"
#include "Views/Pogwell/AIChatObject.hpp"
#include "Views/Pogwell/PogwellMenuEntry.hpp"
#include "Views/Pogwell/PogwellOverlayRules.hpp"
#include "Views/Pogwell/PogwellOverlayTexts.hpp"
#include "Views/Pogwell/PogwellPet.hpp"

namespace corvane {

struct PogwellOverlayEnvironment {
  UserDefaults* defaults = nullptr;
  NotificationCenter* notifications = nullptr;
  std::function<std::unique_ptr<AIChatObject>()> makeChat;
  std::function<std::unique_ptr<PogwellPet>()> makePet;
  // Re-localizes the cached health report with the monitor's current snapshot.
  std::function<void()> refreshReport;
  std::function<AppLanguage()> language;

  // The standard defaults and centre, the shared services and the interface language.
  [[nodiscard]] static PogwellOverlayEnvironment application();
};

class PogwellOverlayModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(corvane::AIChatObject* chat READ chat CONSTANT)
  // The coordinator as QML reads it: "mood" and "banterLine".
  Q_PROPERTY(QObject* pet READ pet CONSTANT)
  Q_PROPERTY(bool isOpen READ isOpen WRITE setIsOpen NOTIFY isOpenChanged)
  Q_PROPERTY(bool showPill READ showPill NOTIFY showPillChanged)
  Q_PROPERTY(bool shouldShowPet READ shouldShowPet NOTIFY shouldShowPetChanged)
  Q_PROPERTY(bool aiOff READ aiOff NOTIFY preferencesChanged)
  Q_PROPERTY(QString skin READ skin NOTIFY preferencesChanged)
  Q_PROPERTY(qreal dockInset READ dockInset WRITE setDockInset NOTIFY dockInsetChanged)
  // The overlay's current size; a change stores it and re-clamps.
  Q_PROPERTY(QSizeF overlaySize READ overlaySize WRITE setOverlaySize NOTIFY geometryChanged)
  // The last stored size, from which the popups take their preferred sizes.
  Q_PROPERTY(QSizeF windowSize READ windowSize NOTIFY geometryChanged)
  Q_PROPERTY(QPointF savedOffset READ savedOffset NOTIFY geometryChanged)
  Q_PROPERTY(QSizeF liveDrag READ liveDrag NOTIFY geometryChanged)
  Q_PROPERTY(qreal petSize READ petSize NOTIFY geometryChanged)
  Q_PROPERTY(QRectF petFrame READ petFrame NOTIFY geometryChanged)
  Q_PROPERTY(QRectF panelFrame READ panelFrame NOTIFY geometryChanged)
  Q_PROPERTY(QRectF pillFrame READ pillFrame NOTIFY geometryChanged)
  Q_PROPERTY(QRectF bubbleFrame READ bubbleFrame NOTIFY geometryChanged)
  // The literal texts in the interface language, and the header's intensity label.
  Q_PROPERTY(corvane::PogwellOverlayTexts texts READ texts NOTIFY languageChanged)
  Q_PROPERTY(QString intensityLabel READ intensityLabel NOTIFY intensityLabelChanged)

 public:
  explicit PogwellOverlayModel(QObject* parent = nullptr);
  PogwellOverlayModel(PogwellOverlayEnvironment environment, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PogwellOverlayModel)
  ~PogwellOverlayModel() override;

  [[nodiscard]] AIChatObject* chat() const { return chat_.get(); }
  [[nodiscard]] QObject* pet() const { return pet_->object(); }
  [[nodiscard]] bool isOpen() const { return isOpen_; }
  // From outside (the navigator); runs the opening or closing work on a change.
  void setIsOpen(bool open);
  [[nodiscard]] bool showPill() const { return showPill_; }
  [[nodiscard]] bool shouldShowPet() const { return shouldShowPet_; }
  [[nodiscard]] bool aiOff() const;
  [[nodiscard]] QString skin() const { return QString::fromStdString(skinRaw_); }
  [[nodiscard]] qreal dockInset() const { return dockInset_; }
  void setDockInset(qreal inset);
  [[nodiscard]] QSizeF overlaySize() const { return overlaySize_; }
  void setOverlaySize(QSizeF size);
  [[nodiscard]] QSizeF windowSize() const { return windowSize_; }
  [[nodiscard]] QPointF savedOffset() const;
  [[nodiscard]] QSizeF liveDrag() const { return liveDrag_; }
  [[nodiscard]] qreal petSize() const;
  [[nodiscard]] QRectF petFrame() const;
  [[nodiscard]] QRectF panelFrame() const;
  [[nodiscard]] QRectF pillFrame() const;
  [[nodiscard]] QRectF bubbleFrame() const;
  [[nodiscard]] PogwellOverlayTexts texts() const;
  [[nodiscard]] QString intensityLabel() const;

  // The chat's moves: the pet's click, the pill's click and the menu's "Open chat" (never
  // closes), the header's collapse and close buttons.
  Q_INVOKABLE void toggleChat();
  Q_INVOKABLE void openChat();
  Q_INVOKABLE void collapseChat();
  Q_INVOKABLE void closeChat();

  // Drags of the pet, the pill or the header, in points; the end clamps and saves the offset.
  Q_INVOKABLE void applyLiveDrag(QSizeF translation);
  Q_INVOKABLE void endDrag(QSizeF translation);
  Q_INVOKABLE void reclamp();
  Q_INVOKABLE void resetPosition();

  // The pet layer came on screen (first placement, settings, coordinator) or left it.
  Q_INVOKABLE void petLayerAppeared();
  Q_INVOKABLE void petLayerLeft();
  // The main window became visible (true) or minimized, hidden or covered (false).
  Q_INVOKABLE void windowVisibilityReported(bool visible);

  // The header menu's entries and a choice among them.
  Q_INVOKABLE QList<corvane::PogwellMenuEntry> panelMenu() const;
  Q_INVOKABLE void chooseMenuItem(const QString& item);
  // The pet's context menu: "open", "reset", "settings" (the host's).
  Q_INVOKABLE QList<corvane::PogwellPetMenuEntry> petMenu() const;

  // The bubble's text width and line limit for a line measured `measuredWidth` wide.
  Q_INVOKABLE corvane::PogwellOverlayRules::BubbleText bubbleText(qreal measuredWidth) const;
  // Which popup shows: "panel", "pill", "bubble" or "".
  Q_INVOKABLE static QString popupKind(bool open, bool pill, bool hasBanterLine);

 Q_SIGNALS:
  // The model opened or closed the chat; the host passes it on to the navigator.
  void openRequested(bool open);
  void isOpenChanged();
  void showPillChanged();
  void shouldShowPetChanged();
  void preferencesChanged();
  void dockInsetChanged();
  void geometryChanged();
  void languageChanged();
  void intensityLabelChanged();

 private:
  [[nodiscard]] double readReal(const char* key) const;
  void writeOffset(QPointF offset);
  void requestOpen(bool open);
  void setShowPill(bool show);
  void updateShouldShowPet();
  void preferenceWritten(const std::string& key);
  void aiSettingsChanged();
  void addressChanged(const Notification& notification);
  // Runs `work` on the main thread, at once when already there.
  void onMain(std::function<void(PogwellOverlayModel&)> work);

  PogwellOverlayEnvironment environment_;
  std::unique_ptr<AIChatObject> chat_;
  std::unique_ptr<PogwellPet> pet_;
  bool isOpen_ = false;
  bool showPill_ = false;
  bool shouldShowPet_ = false;
  bool aiEnabled_ = true;
  std::string aiModeRaw_;
  std::string skinRaw_;
  std::string languageRaw_;
  qreal dockInset_ = 0;
  QSizeF overlaySize_{960, 760};
  QSizeF windowSize_{960, 760};
  QSizeF liveDrag_{0, 0};
  Connection settingsChanges_;
  Connection defaultsObserver_;
  Connection aiSettingsObserver_;
  Connection addressObserver_;
};

}  // namespace corvane
