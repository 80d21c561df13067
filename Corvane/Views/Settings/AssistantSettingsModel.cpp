// The assistant section's QML face.
#include "Views/Settings/AssistantSettingsModel.hpp"

#include <QPointer>

#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"

namespace corvane {
namespace {

// Puts the settings form before QML: user actions call the form and then emit changed(), upon
// which the bound values are read again. Answers also come from outside: the shared model
// manager's publications re-emit changed(), a connection test replies through link_, a prepared
// model through a guarded callback, and the cloud sheet through finishCloudSheet(). When the page
// goes, the test is cancelled and cut off from the model, while a local model that becomes ready
// later is handed to a temporary form. That form is why formServices() copies the environment's
// functions instead of referring to the page.
AssistantSettingsForm::Services formServices(const AssistantSettingsEnvironment& environment) {
  return {
      .load = environment.load,
      .save = environment.save,
      .announce = environment.announce,
      .cancelLocalPreparation =
          [manager = environment.localModels] {
            if (manager != nullptr) {
              manager->cancel();
            }
          },
      .newID = environment.newID,
      .deleteAPIKey = environment.deleteAPIKey,
  };
}

}  // namespace

// environment_ must be declared ahead of form_ and localPicker_: the argument has been moved into
// it, and both are built from it. localModels must not be null, because it is dereferenced for the
// picker.
AssistantSettingsModel::AssistantSettingsModel(AssistantSettingsEnvironment environment,
                                               QObject* parent)
    : QObject(parent),
      environment_(std::move(environment)),
      form_(formServices(environment_)),
      localPicker_(std::make_unique<LocalModelsPickerModel>(*environment_.localModels, nullptr)),
      link_(std::make_shared<Detail::ObjectLink>(this)) {
  // The manager publishes on the main queue, which is the GUI thread.
  managerObserver_ =
      environment_.localModels->changed.connect([self = QPointer<AssistantSettingsModel>(this)] {
        if (self) {
          Q_EMIT self->changed();
        }
      });
  connect(localPicker_.get(), &LocalModelsPickerModel::chosen, this,
          &AssistantSettingsModel::selectLocalModel);
}

AssistantSettingsModel::~AssistantSettingsModel() {
  // The completion may still arrive from another thread, so target is cleared under the link's
  // mutex before the members go.
  testCancel_.request_stop();
  std::scoped_lock lock(link_->mutex);
  link_->target = nullptr;
}

std::string AssistantSettingsModel::defaultProfileName() const {
  return L10n::string("settings.api_default_name");
}

QString AssistantSettingsModel::activeCloudSummary() const {
  return qtText(form_.activeCloudSummary());
}

QString AssistantSettingsModel::localEndpoint() const {
  return qtText(form_.localEndpoint);
}

QString AssistantSettingsModel::localModel() const {
  return qtText(form_.localModel);
}

int AssistantSettingsModel::intensityIndex() const {
  return static_cast<int>(form_.defaultIntensity);
}

void AssistantSettingsModel::setIntensityIndex(int index) {
  const auto cases = allCases<AIIntensity>();
  // The range check comes before the lookup: with three cases, -1 and 3 are ignored.
  if (index < 0 || index >= static_cast<int>(cases.size()) ||
      cases[index] == form_.defaultIntensity) {
    return;
  }
  form_.defaultIntensity = cases[index];
  Q_EMIT changed();
}

QString AssistantSettingsModel::savedHint() const {
  if (form_.savedHintKey.empty()) {
    return {};
  }
  std::string text = L10n::string(form_.savedHintKey);
  if (!form_.savedHintWarningKey.empty()) {
    text += " · " + L10n::string(form_.savedHintWarningKey);
  }
  return qtText(text);
}

QString AssistantSettingsModel::testResult() const {
  return testing_ ? qtText(L10n::string("settings.testing")) : qtText(testResult_);
}

bool AssistantSettingsModel::testResultIsSuccess() const {
  // The test hands back only a text, so success is judged by how it starts: the localized prefix,
  // "ok" in any letter case, or "Connected" in exactly that spelling. "OK 200" passes by the
  // second rule.
  const QString text = testResult();
  return text.startsWith(qtText(L10n::string("settings.test_ok_prefix"))) ||
         text.toLower().startsWith(QStringLiteral("ok")) ||
         text.startsWith(QStringLiteral("Connected"));
}

bool AssistantSettingsModel::showPrivacyConfirm() const {
  return form_.prompt != AssistantSettingsForm::Prompt::none;
}

void AssistantSettingsModel::setShowLocalAdvanced(bool shown) {
  if (shown != showLocalAdvanced_) {
    showLocalAdvanced_ = shown;
    Q_EMIT changed();
  }
}

QString AssistantSettingsModel::localActiveModel() const {
  return qtText(environment_.localModels->state().activeModel.value_or(""));
}

void AssistantSettingsModel::appeared() {
  form_.load();
  Q_EMIT changed();
}

void AssistantSettingsModel::languageChanged() {
  form_.savedHintKey.clear();
  form_.savedHintWarningKey.clear();
  if (!testing_) {
    // Held as finished text rather than a key, so it cannot follow the new language.
    testResult_.clear();
  }
  Q_EMIT changed();
}

void AssistantSettingsModel::setEnabledByUser(bool enabled) {
  form_.userSetEnabled(enabled, defaultProfileName());
  // Sent even when the form held the change back, since the switch, the hint and the question are
  // read through this signal.
  Q_EMIT changed();
}

void AssistantSettingsModel::setUseCloudByUser(bool useCloud) {
  const bool before = form_.useCloud;
  form_.userSetUseCloud(useCloud, defaultProfileName());
  // The form ignores an unchanged value, and then a finished test still speaks of the mode shown.
  if (form_.useCloud != before) {
    dropFinishedTestResult();
  }
  Q_EMIT changed();
}

void AssistantSettingsModel::dropFinishedTestResult() {
  // A finished test's line speaks of the endpoint it ran against, which is no longer the one
  // shown, even when the change could not be stored.
  if (!testing_) {
    testResult_.clear();
  }
}

void AssistantSettingsModel::editLocalEndpoint(const QString& text) {
  form_.userSetLocalEndpoint(text.toStdString());
  Q_EMIT changed();
}

void AssistantSettingsModel::editLocalModel(const QString& text) {
  form_.localModel = text.toStdString();
  Q_EMIT changed();
}

void AssistantSettingsModel::save() {
  if (form_.save(defaultProfileName())) {
    testResult_.clear();
  }
  Q_EMIT changed();
}

void AssistantSettingsModel::test() {
  if (testing_) {
    return;
  }
  const auto settings = form_.prepareTest(defaultProfileName());
  if (!settings) {
    Q_EMIT changed();
    return;
  }
  // Set before the call, so that a completion arriving early is not overwritten by the running
  // state.
  testing_ = true;
  testResult_.clear();
  Q_EMIT changed();
  testCancel_ = CancellationSource();
  environment_.testConnection(
      *settings,
      [link = link_](std::string text) {
        // Holds the link instead of this, because the completion can outlive the model and come
        // from any thread.
        deliverThroughLink(link, [link, text = std::move(text)]() mutable {
          static_cast<AssistantSettingsModel*>(link->target)->showTestResult(std::move(text));
        });
      },
      testCancel_.get_token());
}

void AssistantSettingsModel::showTestResult(std::string text) {
  testing_ = false;
  testResult_ = std::move(text);
  Q_EMIT changed();
}

void AssistantSettingsModel::answerPrivacy(int answer) {
  if (!showPrivacyConfirm()) {
    return;
  }
  using Answer = AssistantSettingsForm::PrivacyAnswer;
  // Anything but 0 and 1 turns the assistant off, so 2 and 7 mean the same.
  const Answer chosen = answer == 0   ? Answer::accept
                        : answer == 1 ? Answer::useLocal
                                      : Answer::turnOff;
  form_.answerPrivacy(chosen, defaultProfileName());
  Q_EMIT changed();
}

void AssistantSettingsModel::askDeleteKey() {
  showDeleteKeyConfirm_ = true;
  Q_EMIT changed();
}

void AssistantSettingsModel::answerDeleteKey(bool confirmed) {
  showDeleteKeyConfirm_ = false;
  if (confirmed) {
    form_.deleteActiveAPIKey(defaultProfileName());
  }
  Q_EMIT changed();
}

void AssistantSettingsModel::openLocalModels() {
  // The picker takes the form's values, unsaved edits included, before the sheet is shown.
  localPicker_->setEndpoint(localEndpoint());
  localPicker_->setSelectedModel(localModel());
  showLocalModels_ = true;
  Q_EMIT showLocalModelsChanged();
}

void AssistantSettingsModel::closeLocalModels() {
  showLocalModels_ = false;
  Q_EMIT showLocalModelsChanged();
}

void AssistantSettingsModel::selectLocalModel(const QString& name) {
  // Saving first puts localOnly and this endpoint into the store, which is what localModelReady()
  // compares against once the model is ready.
  if (!form_.prepareLocalSelection(defaultProfileName())) {
    Q_EMIT changed();
    return;
  }
  testResult_.clear();
  Q_EMIT changed();
  // The preparation outlives the page; only a live page stores the ready model.
  environment_.localModels->select(
      name.toStdString(), form_.localEndpoint,
      [self = QPointer<AssistantSettingsModel>(this), services = formServices(environment_)](
          const std::string& model, const std::string& endpoint) {
        if (!self) {
          // The page has gone; the ready model is stored all the same.
          AssistantSettingsForm(services).localModelReady(model, endpoint);
          return;
        }
        self->form_.localModelReady(model, endpoint);
        if (self->form_.savedHintIsSuccess()) {
          self->testResult_.clear();
        }
        // Taken from the form, not from the callback's argument, because localModelReady() may
        // have turned the model down.
        self->localPicker_->setSelectedModel(self->localModel());
        Q_EMIT self->changed();
      });
}

void AssistantSettingsModel::openCloudSheet() {
  if (cloudSheet_) {
    return;
  }
  cloudSheet_ = std::make_unique<CloudProfilesSheetModel>(
      form_.cloudProfiles, form_.activeCloudProfileId, form_.cloudPrivacyAcknowledged,
      environment_.newID,
      [this](CloudProfilesSheetModel::Result result) { finishCloudSheet(std::move(result)); });
  Q_EMIT cloudSheetChanged();
}

void AssistantSettingsModel::finishCloudSheet(CloudProfilesSheetModel::Result result) {
  // The sheet is still on the call stack: it goes at the next turn of the event loop.
  cloudSheet_.release()->deleteLater();
  // cloudSheet() already reads null here, so QML can let go of the sheet while the object still
  // exists.
  Q_EMIT cloudSheetChanged();
  if (result.saved) {
    dropFinishedTestResult();
    form_.applyCloudSheet(std::move(result.profiles), std::move(result.activeId),
                          result.acknowledged, defaultProfileName());
  } else {
    // Closing without saving refills the form from the store; other unsaved edits, such as the
    // intensity, go as well.
    form_.load();
  }
  Q_EMIT changed();
}

}  // namespace corvane
