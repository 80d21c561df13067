// The assistant section's face for QML over its form: the switches, the cloud summary, the local
// model lines, the intensity, the result and test lines, the privacy and key deletion
// confirmations, and the two sheets. Texts are looked up when read, so they follow the language.
// The API key itself never reaches QML here; only whether one is present.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/Cancellation.hpp>

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Views/LocalModels/LocalModelsPickerModel.hpp"
#include "Views/Settings/AssistantSettingsEnvironment.hpp"
#include "Views/Settings/AssistantSettingsForm.hpp"
#include "Views/Settings/CloudProfilesSheetModel.hpp"

namespace corvane {

class AssistantSettingsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the settings page")

  Q_PROPERTY(bool aiEnabled READ aiEnabled NOTIFY changed)
  Q_PROPERTY(bool useCloud READ useCloud NOTIFY changed)
  Q_PROPERTY(bool hasAPIKey READ hasAPIKey NOTIFY changed)
  Q_PROPERTY(QString activeCloudSummary READ activeCloudSummary NOTIFY changed)
  Q_PROPERTY(QString localEndpoint READ localEndpoint NOTIFY changed)
  Q_PROPERTY(QString localModel READ localModel NOTIFY changed)
  // AIIntensity as an integer (light, standard, deep); a change waits for the next save.
  Q_PROPERTY(int intensityIndex READ intensityIndex WRITE setIntensityIndex NOTIFY changed)
  Q_PROPERTY(QString savedHint READ savedHint NOTIFY changed)
  Q_PROPERTY(bool savedHintIsSuccess READ savedHintIsSuccess NOTIFY changed)
  Q_PROPERTY(QString testResult READ testResult NOTIFY changed)
  Q_PROPERTY(bool testResultIsSuccess READ testResultIsSuccess NOTIFY changed)
  Q_PROPERTY(bool testing READ testing NOTIFY changed)
  Q_PROPERTY(bool showPrivacyConfirm READ showPrivacyConfirm NOTIFY changed)
  Q_PROPERTY(bool showDeleteKeyConfirm READ showDeleteKeyConfirm NOTIFY changed)
  // Its own signal: the sheet's visibility must not be re-read on every manager publication,
  // some of which the opening sheet itself causes.
  Q_PROPERTY(bool showLocalModels READ showLocalModels NOTIFY showLocalModelsChanged)
  Q_PROPERTY(
      bool showLocalAdvanced READ showLocalAdvanced WRITE setShowLocalAdvanced NOTIFY changed)
  // The model being made ready; empty while none is.
  Q_PROPERTY(QString localActiveModel READ localActiveModel NOTIFY changed)
  // The local model sheet's model over the shared manager; also the progress and failure lines.
  Q_PROPERTY(corvane::LocalModelsPickerModel* localPicker READ localPicker CONSTANT)
  // Null while the cloud profiles sheet is closed.
  Q_PROPERTY(corvane::CloudProfilesSheetModel* cloudSheet READ cloudSheet NOTIFY cloudSheetChanged)

 public:
  explicit AssistantSettingsModel(AssistantSettingsEnvironment environment,
                                  QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AssistantSettingsModel)
  ~AssistantSettingsModel() override;

  [[nodiscard]] const AssistantSettingsForm& form() const { return form_; }

  [[nodiscard]] bool aiEnabled() const { return form_.enabled; }
  [[nodiscard]] bool useCloud() const { return form_.useCloud; }
  [[nodiscard]] bool hasAPIKey() const { return form_.hasStoredAPIKey(); }
  [[nodiscard]] QString activeCloudSummary() const;
  [[nodiscard]] QString localEndpoint() const;
  [[nodiscard]] QString localModel() const;
  [[nodiscard]] int intensityIndex() const;
  void setIntensityIndex(int index);
  [[nodiscard]] QString savedHint() const;
  [[nodiscard]] bool savedHintIsSuccess() const { return form_.savedHintIsSuccess(); }
  [[nodiscard]] QString testResult() const;
  [[nodiscard]] bool testResultIsSuccess() const;
  [[nodiscard]] bool testing() const { return testing_; }
  [[nodiscard]] bool showPrivacyConfirm() const;
  [[nodiscard]] bool showDeleteKeyConfirm() const { return showDeleteKeyConfirm_; }
  [[nodiscard]] bool showLocalModels() const { return showLocalModels_; }
  [[nodiscard]] bool showLocalAdvanced() const { return showLocalAdvanced_; }
  void setShowLocalAdvanced(bool shown);
  [[nodiscard]] QString localActiveModel() const;
  [[nodiscard]] LocalModelsPickerModel* localPicker() { return localPicker_.get(); }
  [[nodiscard]] CloudProfilesSheetModel* cloudSheet() { return cloudSheet_.get(); }

  // The page came on screen: the form is filled from the store, and nothing reacts.
  Q_INVOKABLE void appeared();
  // Clears the result line; the test line keeps only a running test's text.
  Q_INVOKABLE void languageChanged();

  Q_INVOKABLE void setEnabledByUser(bool enabled);
  Q_INVOKABLE void setUseCloudByUser(bool useCloud);
  // Typing in the advanced fields.
  Q_INVOKABLE void editLocalEndpoint(const QString& text);
  Q_INVOKABLE void editLocalModel(const QString& text);

  Q_INVOKABLE void save();
  Q_INVOKABLE void test();
  // 0 accept, 1 use the local model, 2 turn the assistant off.
  Q_INVOKABLE void answerPrivacy(int answer);
  Q_INVOKABLE void askDeleteKey();
  // True: delete; false: keep.
  Q_INVOKABLE void answerDeleteKey(bool confirmed);
  Q_INVOKABLE void openLocalModels();
  Q_INVOKABLE void closeLocalModels();
  Q_INVOKABLE void selectLocalModel(const QString& name);
  Q_INVOKABLE void openCloudSheet();

 Q_SIGNALS:
  void changed();
  void showLocalModelsChanged();
  void cloudSheetChanged();

 private:
  [[nodiscard]] std::string defaultProfileName() const;
  void finishCloudSheet(CloudProfilesSheetModel::Result result);
  void dropFinishedTestResult();
  void showTestResult(std::string text);

  AssistantSettingsEnvironment environment_;
  AssistantSettingsForm form_;
  std::unique_ptr<LocalModelsPickerModel> localPicker_;
  std::unique_ptr<CloudProfilesSheetModel> cloudSheet_;
  bool testing_ = false;
  std::string testResult_;
  bool showDeleteKeyConfirm_ = false;
  bool showLocalModels_ = false;
  bool showLocalAdvanced_ = false;
  CancellationSource testCancel_;
  // The test's completion comes back through it; ended with the model.
  std::shared_ptr<Detail::ObjectLink> link_;
  Connection managerObserver_;
};

}  // namespace corvane
