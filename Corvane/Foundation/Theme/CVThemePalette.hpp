// The theme's tokens as QML colours. `CVPalette` resolves them for the appearance it is given, so
// a view can force one appearance inside a window of the other; the `CVTheme` singleton follows
// the application's appearance and is what views normally use (`color: CVTheme.surface`).
// Both also carry the size tokens and the accessibility settings the shared views follow:
// increased contrast (the singleton follows the desktop), reduced motion and reduced
// transparency (off unless set).
#pragma once

#include <QColor>
#include <QObject>

#include <QtQml/qqmlregistration.h>

#include "Foundation/Theme/AppearanceController.hpp"
#include "Foundation/Theme/CVMetrics.hpp"
#include "Foundation/Theme/CVTheme.hpp"

// A forward declaration is enough because `create` takes the engines by pointer. It stands outside
// `corvane` because Qt's class is global; declared inside, the name would mean a different type.
class QQmlEngine;
class QJSEngine;

namespace corvane {

// A set of four switches over fixed tokens. Only `dark_` affects the colours: each getter resolves
// its token anew on every read and nothing is cached, so `darkChanged` is the one signal the
// colour properties need. The contrast, motion and transparency switches change no colour here;
// views read them and act on them. A new colour needs its constant and its entry in
// `CVTheme::tokens`, plus a property and a getter here, since `token` searches the table while the
// getters name the constants directly.
class CVThemePalette : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(CVPalette)
  Q_PROPERTY(bool dark READ isDark WRITE setDark NOTIFY darkChanged)
  Q_PROPERTY(bool increasedContrast READ increasedContrast WRITE setIncreasedContrast NOTIFY
                 accessibilityChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY accessibilityChanged)
  Q_PROPERTY(bool reduceTransparency READ reduceTransparency WRITE setReduceTransparency NOTIFY
                 accessibilityChanged)
  // Size tokens (see CVMetrics).
  Q_PROPERTY(int fontLargeTitle READ fontLargeTitle CONSTANT)
  Q_PROPERTY(int fontTitle1 READ fontTitle1 CONSTANT)
  Q_PROPERTY(int fontTitle2 READ fontTitle2 CONSTANT)
  Q_PROPERTY(int fontTitle3 READ fontTitle3 CONSTANT)
  Q_PROPERTY(int fontHeadline READ fontHeadline CONSTANT)
  Q_PROPERTY(int fontBody READ fontBody CONSTANT)
  Q_PROPERTY(int fontCallout READ fontCallout CONSTANT)
  Q_PROPERTY(int fontSubheadline READ fontSubheadline CONSTANT)
  Q_PROPERTY(int fontFootnote READ fontFootnote CONSTANT)
  Q_PROPERTY(int fontCaption READ fontCaption CONSTANT)
  Q_PROPERTY(int fontCaption2 READ fontCaption2 CONSTANT)
  Q_PROPERTY(int weightLargeTitle READ weightLargeTitle CONSTANT)
  Q_PROPERTY(int weightTitle1 READ weightTitle1 CONSTANT)
  Q_PROPERTY(int weightTitle2 READ weightTitle2 CONSTANT)
  Q_PROPERTY(int weightTitle3 READ weightTitle3 CONSTANT)
  Q_PROPERTY(int weightHeadline READ weightHeadline CONSTANT)
  Q_PROPERTY(int weightBody READ weightBody CONSTANT)
  Q_PROPERTY(int weightCallout READ weightCallout CONSTANT)
  Q_PROPERTY(int weightSubheadline READ weightSubheadline CONSTANT)
  Q_PROPERTY(int weightFootnote READ weightFootnote CONSTANT)
  Q_PROPERTY(int weightCaption READ weightCaption CONSTANT)
  Q_PROPERTY(int weightCaption2 READ weightCaption2 CONSTANT)
  Q_PROPERTY(qreal radiusSmall READ radiusSmall CONSTANT)
  Q_PROPERTY(qreal radiusControl READ radiusControl CONSTANT)
  Q_PROPERTY(qreal radiusField READ radiusField CONSTANT)
  Q_PROPERTY(qreal radiusSheet READ radiusSheet CONSTANT)
  Q_PROPERTY(qreal radiusCard READ radiusCard CONSTANT)
  Q_PROPERTY(qreal spacingHairline READ spacingHairline CONSTANT)
  Q_PROPERTY(qreal spacingTight READ spacingTight CONSTANT)
  Q_PROPERTY(qreal spacingCompact READ spacingCompact CONSTANT)
  Q_PROPERTY(qreal spacingStandard READ spacingStandard CONSTANT)
  Q_PROPERTY(qreal spacingRelaxed READ spacingRelaxed CONSTANT)
  Q_PROPERTY(qreal spacingLoose READ spacingLoose CONSTANT)
  Q_PROPERTY(qreal paddingPage READ paddingPage CONSTANT)
  Q_PROPERTY(qreal paddingSheet READ paddingSheet CONSTANT)
  Q_PROPERTY(qreal paddingRow READ paddingRow CONSTANT)
  Q_PROPERTY(qreal paddingControl READ paddingControl CONSTANT)
  Q_PROPERTY(int fontBadge READ fontBadge CONSTANT)
  Q_PROPERTY(int fontChat READ fontChat CONSTANT)
  Q_PROPERTY(int fontSheetTitle READ fontSheetTitle CONSTANT)
  Q_PROPERTY(qreal radiusBar READ radiusBar CONSTANT)
  Q_PROPERTY(qreal radiusChip READ radiusChip CONSTANT)
  Q_PROPERTY(qreal radiusBubble READ radiusBubble CONSTANT)
  Q_PROPERTY(qreal hairline READ hairline CONSTANT)
  Q_PROPERTY(qreal lineRegular READ lineRegular CONSTANT)
  Q_PROPERTY(qreal lineFocus READ lineFocus CONSTANT)
  Q_PROPERTY(qreal spacingPixel READ spacingPixel CONSTANT)
  Q_PROPERTY(qreal spacingNarrow READ spacingNarrow CONSTANT)
  Q_PROPERTY(qreal spacingSnug READ spacingSnug CONSTANT)
  Q_PROPERTY(qreal spacingMedium READ spacingMedium CONSTANT)
  Q_PROPERTY(qreal spacingAmple READ spacingAmple CONSTANT)
  Q_PROPERTY(qreal spacingWide READ spacingWide CONSTANT)
  Q_PROPERTY(qreal spacingSection READ spacingSection CONSTANT)
  Q_PROPERTY(QColor content READ content NOTIFY darkChanged)
  Q_PROPERTY(QColor surface READ surface NOTIFY darkChanged)
  Q_PROPERTY(QColor surfaceInset READ surfaceInset NOTIFY darkChanged)
  Q_PROPERTY(QColor surfaceSelected READ surfaceSelected NOTIFY darkChanged)
  Q_PROPERTY(QColor label READ label NOTIFY darkChanged)
  Q_PROPERTY(QColor secondary READ secondary NOTIFY darkChanged)
  Q_PROPERTY(QColor tertiary READ tertiary NOTIFY darkChanged)
  Q_PROPERTY(QColor border READ border NOTIFY darkChanged)
  Q_PROPERTY(QColor separator READ separator NOTIFY darkChanged)
  Q_PROPERTY(QColor subtleBorder READ subtleBorder NOTIFY darkChanged)
  Q_PROPERTY(QColor cardTopHighlight READ cardTopHighlight NOTIFY darkChanged)
  Q_PROPERTY(QColor cardShadow READ cardShadow NOTIFY darkChanged)
  Q_PROPERTY(QColor rowHover READ rowHover NOTIFY darkChanged)
  Q_PROPERTY(QColor accent READ accent NOTIFY darkChanged)
  Q_PROPERTY(QColor success READ success NOTIFY darkChanged)
  Q_PROPERTY(QColor warning READ warning NOTIFY darkChanged)
  Q_PROPERTY(QColor danger READ danger NOTIFY darkChanged)
  Q_PROPERTY(QColor chart1 READ chart1 NOTIFY darkChanged)
  Q_PROPERTY(QColor chart2 READ chart2 NOTIFY darkChanged)
  Q_PROPERTY(QColor chart3 READ chart3 NOTIFY darkChanged)
  Q_PROPERTY(QColor chart4 READ chart4 NOTIFY darkChanged)
  Q_PROPERTY(QColor chart6 READ chart6 NOTIFY darkChanged)
  Q_PROPERTY(QColor mint READ mint NOTIFY darkChanged)
  Q_PROPERTY(QColor red READ red NOTIFY darkChanged)
  Q_PROPERTY(QColor orange READ orange NOTIFY darkChanged)
  Q_PROPERTY(QColor blue READ blue NOTIFY darkChanged)
  Q_PROPERTY(QColor cyan READ cyan NOTIFY darkChanged)
  Q_PROPERTY(QColor purple READ purple NOTIFY darkChanged)
  Q_PROPERTY(QColor green READ green NOTIFY darkChanged)

 public:
  // Starts light with every accessibility switch off; `CVThemeSingleton` replaces those defaults
  // from its controller in its own constructor.
  explicit CVThemePalette(QObject* parent = nullptr) : QObject(parent) {}
  Q_DISABLE_COPY_MOVE(CVThemePalette)

  [[nodiscard]] bool isDark() const { return dark_; }
  // One real change makes bindings read `dark` and all 29 colours again, so an equal value returns
  // without a signal.
  void setDark(bool dark);
  [[nodiscard]] bool increasedContrast() const { return increasedContrast_; }
  // Signals through `accessibilityChanged`, which three properties share, so bindings on the other
  // two are evaluated again as well.
  void setIncreasedContrast(bool increased);
  [[nodiscard]] bool reduceMotion() const { return reduceMotion_; }
  // In `CVThemeSingleton` the controller calls this whenever the desktop's preference changes; in
  // a plain palette the value stays as its user set it.
  void setReduceMotion(bool reduce);
  [[nodiscard]] bool reduceTransparency() const { return reduceTransparency_; }
  // `AppearanceController` has no matching property, so the singleton does not update this one and
  // it stays false until a caller sets it.
  void setReduceTransparency(bool reduce);

  // A token by its name ("surface"); transparent for an unknown name.
  Q_INVOKABLE [[nodiscard]] QColor token(const QString& name) const;

  // Like the getters below, gives the light or dark value by `dark_` at the time of the call:
  // 0xF7F8FB when light, 0x202023 when dark, opaque in both.
  [[nodiscard]] QColor content() const { return resolve(CVTheme::content); }
  [[nodiscard]] QColor surface() const { return resolve(CVTheme::surface); }
  [[nodiscard]] QColor surfaceInset() const { return resolve(CVTheme::surfaceInset); }
  // The accent's colour at an opacity of 0.12 in light and 0.26 in dark, so it has to lie over a
  // background, which shows through.
  [[nodiscard]] QColor surfaceSelected() const { return resolve(CVTheme::surfaceSelected); }
  // Not fully opaque: black at 0.88 in light and white at 0.92 in dark, so text takes on a little
  // of the surface beneath it.
  [[nodiscard]] QColor label() const { return resolve(CVTheme::label); }
  // Has the same base colours as `tertiary` in both appearances; only the opacities set the two
  // apart.
  [[nodiscard]] QColor secondary() const { return resolve(CVTheme::secondary); }
  [[nodiscard]] QColor tertiary() const { return resolve(CVTheme::tertiary); }
  [[nodiscard]] QColor border() const { return resolve(CVTheme::border); }
  [[nodiscard]] QColor separator() const { return resolve(CVTheme::separator); }
  [[nodiscard]] QColor subtleBorder() const { return resolve(CVTheme::subtleBorder); }
  // White in both appearances; only the opacity changes, from 0.72 in light to 0.07 in dark.
  [[nodiscard]] QColor cardTopHighlight() const { return resolve(CVTheme::cardTopHighlight); }
  // Black in both appearances, with the opacity rising from 0.035 in light to 0.16 in dark.
  [[nodiscard]] QColor cardShadow() const { return resolve(CVTheme::cardShadow); }
  // A faint wash, black in light and white in dark, to be laid over a row's background and not
  // used in place of it.
  [[nodiscard]] QColor rowHover() const { return resolve(CVTheme::rowHover); }
  // `chart1` and `blue` hold the same values today but are constants of their own, so changing the
  // accent leaves them as they are.
  [[nodiscard]] QColor accent() const { return resolve(CVTheme::accent); }
  // Equal in value to `chart2` and `green`, yet independent of them; `warning` stands in the same
  // relation to `chart3` and `orange`, and `danger` to `red`.
  [[nodiscard]] QColor success() const { return resolve(CVTheme::success); }
  [[nodiscard]] QColor warning() const { return resolve(CVTheme::warning); }
  [[nodiscard]] QColor danger() const { return resolve(CVTheme::danger); }
  [[nodiscard]] QColor chart1() const { return resolve(CVTheme::chart1); }
  [[nodiscard]] QColor chart2() const { return resolve(CVTheme::chart2); }
  [[nodiscard]] QColor chart3() const { return resolve(CVTheme::chart3); }
  [[nodiscard]] QColor chart4() const { return resolve(CVTheme::chart4); }
  // Follows `chart4` directly, so code that builds names from a series number must skip 5: `token`
  // returns transparent for "chart5".
  [[nodiscard]] QColor chart6() const { return resolve(CVTheme::chart6); }
  [[nodiscard]] QColor mint() const { return resolve(CVTheme::mint); }
  [[nodiscard]] QColor red() const { return resolve(CVTheme::red); }
  [[nodiscard]] QColor orange() const { return resolve(CVTheme::orange); }
  [[nodiscard]] QColor blue() const { return resolve(CVTheme::blue); }
  [[nodiscard]] QColor cyan() const { return resolve(CVTheme::cyan); }
  [[nodiscard]] QColor purple() const { return resolve(CVTheme::purple); }
  [[nodiscard]] QColor green() const { return resolve(CVTheme::green); }

  // The size getters are static because they depend on no palette state. Their properties are
  // declared CONSTANT, which tells QML that the value never changes, so a size that varied at run
  // time would not reach existing bindings.
  [[nodiscard]] static int fontLargeTitle() { return CVMetrics::fontLargeTitle; }
  [[nodiscard]] static int fontTitle1() { return CVMetrics::fontTitle1; }
  [[nodiscard]] static int fontTitle2() { return CVMetrics::fontTitle2; }
  [[nodiscard]] static int fontTitle3() { return CVMetrics::fontTitle3; }
  // The same 13 pixels as `fontBody`; only `weightHeadline` makes a headline stand out, so the
  // size and the weight have to be used together.
  [[nodiscard]] static int fontHeadline() { return CVMetrics::fontHeadline; }
  [[nodiscard]] static int fontBody() { return CVMetrics::fontBody; }
  [[nodiscard]] static int fontCallout() { return CVMetrics::fontCallout; }
  [[nodiscard]] static int fontSubheadline() { return CVMetrics::fontSubheadline; }
  // Footnote, caption and second caption are all 10 pixels at regular weight, so they look alike
  // until one of the tokens is changed.
  [[nodiscard]] static int fontFootnote() { return CVMetrics::fontFootnote; }
  [[nodiscard]] static int fontCaption() { return CVMetrics::fontCaption; }
  [[nodiscard]] static int fontCaption2() { return CVMetrics::fontCaption2; }
  // Weights are passed to QML as plain integers on the `QFont::Weight` scale, where regular is
  // 400.
  [[nodiscard]] static int weightLargeTitle() { return CVMetrics::weightLargeTitle; }
  [[nodiscard]] static int weightTitle1() { return CVMetrics::weightTitle1; }
  [[nodiscard]] static int weightTitle2() { return CVMetrics::weightTitle2; }
  [[nodiscard]] static int weightTitle3() { return CVMetrics::weightTitle3; }
  // The one weight of the ramp that is not regular: `QFont::DemiBold`, 600.
  [[nodiscard]] static int weightHeadline() { return CVMetrics::weightHeadline; }
  [[nodiscard]] static int weightBody() { return CVMetrics::weightBody; }
  [[nodiscard]] static int weightCallout() { return CVMetrics::weightCallout; }
  [[nodiscard]] static int weightSubheadline() { return CVMetrics::weightSubheadline; }
  [[nodiscard]] static int weightFootnote() { return CVMetrics::weightFootnote; }
  [[nodiscard]] static int weightCaption() { return CVMetrics::weightCaption; }
  [[nodiscard]] static int weightCaption2() { return CVMetrics::weightCaption2; }
  [[nodiscard]] static qreal radiusSmall() { return CVMetrics::radiusSmall; }
  [[nodiscard]] static qreal radiusControl() { return CVMetrics::radiusControl; }
  [[nodiscard]] static qreal radiusField() { return CVMetrics::radiusField; }
  [[nodiscard]] static qreal radiusSheet() { return CVMetrics::radiusSheet; }
  [[nodiscard]] static qreal radiusCard() { return CVMetrics::radiusCard; }
  // A gap of 2 between stacked parts, not to be confused with `hairline`, the 0.5 stroke width.
  [[nodiscard]] static qreal spacingHairline() { return CVMetrics::spacingHairline; }
  [[nodiscard]] static qreal spacingTight() { return CVMetrics::spacingTight; }
  [[nodiscard]] static qreal spacingCompact() { return CVMetrics::spacingCompact; }
  [[nodiscard]] static qreal spacingStandard() { return CVMetrics::spacingStandard; }
  [[nodiscard]] static qreal spacingRelaxed() { return CVMetrics::spacingRelaxed; }
  [[nodiscard]] static qreal spacingLoose() { return CVMetrics::spacingLoose; }
  // Has the same value, 24, as `spacingSection`, but a change to one does not move the other.
  [[nodiscard]] static qreal paddingPage() { return CVMetrics::paddingPage; }
  [[nodiscard]] static qreal paddingSheet() { return CVMetrics::paddingSheet; }
  [[nodiscard]] static qreal paddingRow() { return CVMetrics::paddingRow; }
  [[nodiscard]] static qreal paddingControl() { return CVMetrics::paddingControl; }
  // The three sizes outside the ramp have no weight token beside them, so a view that uses one
  // chooses its weight itself.
  [[nodiscard]] static int fontBadge() { return CVMetrics::fontBadge; }
  [[nodiscard]] static int fontChat() { return CVMetrics::fontChat; }
  [[nodiscard]] static int fontSheetTitle() { return CVMetrics::fontSheetTitle; }
  [[nodiscard]] static qreal radiusBar() { return CVMetrics::radiusBar; }
  [[nodiscard]] static qreal radiusChip() { return CVMetrics::radiusChip; }
  [[nodiscard]] static qreal radiusBubble() { return CVMetrics::radiusBubble; }
  [[nodiscard]] static qreal hairline() { return CVMetrics::hairline; }
  [[nodiscard]] static qreal lineRegular() { return CVMetrics::lineRegular; }
  [[nodiscard]] static qreal lineFocus() { return CVMetrics::lineFocus; }
  [[nodiscard]] static qreal spacingPixel() { return CVMetrics::spacingPixel; }
  [[nodiscard]] static qreal spacingNarrow() { return CVMetrics::spacingNarrow; }
  [[nodiscard]] static qreal spacingSnug() { return CVMetrics::spacingSnug; }
  [[nodiscard]] static qreal spacingMedium() { return CVMetrics::spacingMedium; }
  [[nodiscard]] static qreal spacingAmple() { return CVMetrics::spacingAmple; }
  [[nodiscard]] static qreal spacingWide() { return CVMetrics::spacingWide; }
  [[nodiscard]] static qreal spacingSection() { return CVMetrics::spacingSection; }

  // Converts only: the choice between light and dark is already made in the `Rgba`, so no palette
  // object is needed. Channels are fractions from 0 to 1, not bytes.
  [[nodiscard]] static QColor toColor(const Rgba& rgba);

 Q_SIGNALS:
  // Notifies for `dark` and every colour property, so each one whose value depends on `dark_` has
  // to name this signal.
  void darkChanged();
  // Does not say which of the three switches changed; a handler has to read the properties it
  // cares about.
  void accessibilityChanged();

 private:
  // Every colour getter and `token` pass through here. With `dark_` set, the accent 0x0A84FF
  // becomes 10/255, 132/255 and 255/255, about 0.039, 0.518 and 1, with the dark opacity of 1.
  [[nodiscard]] QColor resolve(const AdaptiveColor& color) const {
    return toColor(color.resolved(dark_));
  }

  // Matches the controller's own starting value, so a palette that begins light needs no first
  // signal.
  bool dark_ = false;
  bool increasedContrast_ = false;
  bool reduceMotion_ = false;
  bool reduceTransparency_ = false;
};

// The application's palette: dark exactly when the application's appearance is, with increased
// contrast exactly when the desktop asks for it.
class CVThemeSingleton final : public corvane::CVThemePalette {
  Q_OBJECT
  QML_NAMED_ELEMENT(CVTheme)
  QML_SINGLETON
  // The stored choice: "system", "light" or "dark".
  Q_PROPERTY(QString appearance READ appearance NOTIFY appearanceChanged)

 public:
  // Follows `controller`, which must outlive it.
  explicit CVThemeSingleton(AppearanceController& controller, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CVThemeSingleton)

  // The QML singleton: the standard user defaults and the desktop's settings portal.
  static CVThemeSingleton* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  // Read from the controller on each call and not copied, so it cannot lag behind. It is the text
  // of the recognised case: an unknown stored text comes back as "system".
  [[nodiscard]] QString appearance() const { return controller_.appearanceRawValue(); }

 Q_SIGNALS:
  // Passed on from the controller, which sends it before `darkChanged`. When a new choice also
  // switches between light and dark, a handler of this signal still finds the palette's old `dark`
  // value, so code that needs the colours should wait for `darkChanged`.
  void appearanceChanged();

 private:
  // A plain reference that keeps nothing alive. In `create` the controller is a child of this
  // object, and QObject deletes children in its base destructor, so the reference holds for the
  // whole life of the singleton part.
  AppearanceController& controller_;
};

}  // namespace corvane
