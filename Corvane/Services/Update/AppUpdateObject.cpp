/*
 * Carries the controller's state to QML without a copy: the stage, percent, version and error
 * getters read the controller when asked, and its signal is passed on as `changed`. The text
 * methods work from their arguments instead, which `stageFrom` turns back into a controller stage
 * for `UpdateControlTexts`.
 */
#include "Services/Update/AppUpdateObject.hpp"

#include "Foundation/Localization/L10n.hpp"
#include "Services/Update/UpdateControlTexts.hpp"

namespace corvane {
namespace {

AppUpdateStage stageFrom(AppUpdateObject::Stage kind, int percent, const QString& version) {
  AppUpdateStage stage = AppUpdateStage::of(static_cast<AppUpdateStage::Kind>(kind));
  // A percent is kept only where the stage has one: 42 with `checking` is dropped, and -1 leaves
  // it absent.
  if (percent >= 0 && (stage.kind == AppUpdateStage::Kind::downloading ||
                       stage.kind == AppUpdateStage::Kind::preparing)) {
    stage.percent = percent;
  }
  if (stage.kind == AppUpdateStage::Kind::available) {
    stage.version = version.toStdString();
  }
  return stage;
}

}  // namespace

AppUpdateObject::AppUpdateObject(AppUpdateController& controller, QObject* parent)
    : QObject(parent), controller_(controller) {
  observer_ = controller_.changed().connect([this] { Q_EMIT changed(); });
}

AppUpdateObject::Stage AppUpdateObject::stage() const {
  // The cast holds because `Stage` takes its values from `Kind`; a new kind needs an entry there
  // too.
  return static_cast<Stage>(controller_.stage().kind);
}

int AppUpdateObject::percent() const {
  return controller_.stage().percent.value_or(-1);
}

QString AppUpdateObject::version() const {
  return QString::fromStdString(controller_.stage().version);
}

QString AppUpdateObject::errorDetail() const {
  return QString::fromStdString(controller_.errorDetail().value_or(""));
}

QString AppUpdateObject::websiteURL() {
  return QString::fromStdString(AppUpdateController::officialWebsiteURL());
}

QString AppUpdateObject::statusText(Stage stage, int percent) const {
  return QString::fromStdString(
      UpdateControlTexts::status(Localizer::shared(), stageFrom(stage, percent, {})).value_or(""));
}

QString AppUpdateObject::helpText(Stage stage, int percent, const QString& version,
                                  const QString& errorDetail) const {
  std::optional<std::string> detail;
  // QML passes an empty string for no error, the reverse of what `errorDetail()` does with an
  // absent one.
  if (!errorDetail.isEmpty()) {
    detail = errorDetail.toStdString();
  }
  return QString::fromStdString(UpdateControlTexts::helpText(
      Localizer::shared(), stageFrom(stage, percent, version), detail));
}

QString AppUpdateObject::accessibilityLabel(Stage stage, const QString& version) const {
  return QString::fromStdString(
      UpdateControlTexts::accessibilityLabel(Localizer::shared(), stageFrom(stage, -1, version)));
}

}  // namespace corvane
