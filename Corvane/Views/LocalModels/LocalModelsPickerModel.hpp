// The local model picker's face for QML: the rows and lines of the sheet from the shared model
// manager's published state and the model chosen in the settings, re-read whenever the manager
// publishes. Texts are handed over as keys so that QML follows a language switch; the picker
// never talks to the server itself.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/Signal.hpp>

#include "Services/AI/LocalModels/OllamaModelManager.hpp"
#include "Services/AI/LocalModels/OllamaServerSource.hpp"
#include "Views/LocalModels/LocalModelPickerRow.hpp"

namespace corvane {

class LocalModelsPickerModel : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString endpoint READ endpoint WRITE setEndpoint NOTIFY changed)
  Q_PROPERTY(QString selectedModel READ selectedModel WRITE setSelectedModel NOTIFY changed)
  Q_PROPERTY(QList<corvane::LocalModelPickerRow> rows READ rows NOTIFY changed)
  Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY changed)
  Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
  Q_PROPERTY(QString stageTitleKey READ stageTitleKey NOTIFY changed)
  // -1 while unknown.
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
  // Empty without a failure.
  Q_PROPERTY(QString failureMessageKey READ failureMessageKey NOTIFY changed)
  // The latest list request found no server and nothing is being prepared: a choice would first
  // start or download the server, which the sheet says beforehand.
  Q_PROPERTY(bool serviceMissing READ serviceMissing NOTIFY changed)
  // What a choice does without a server, while one is missing: the text key of starting the
  // installed one, of downloading it, or of installing it by hand.
  Q_PROPERTY(QString serverNoticeKey READ serverNoticeKey NOTIFY changed)
  // No server answers and nothing here can provide one: the user installs it and checks again
  // (also while that check runs); no choice can be made until then.
  Q_PROPERTY(bool serverInstallNeeded READ serverInstallNeeded NOTIFY changed)
  // Empty unless the active model has no row.
  Q_PROPERTY(QString unlistedActiveModel READ unlistedActiveModel NOTIFY changed)

 public:
  using ServerSource = std::function<OllamaServerSource()>;

  // Over the shared manager and this machine's server sources.
  explicit LocalModelsPickerModel(QObject* parent = nullptr);
  // `manager` must outlive the model; `serverSource` is asked again at each refresh.
  LocalModelsPickerModel(OllamaModelManager& manager, QObject* parent,
                         ServerSource serverSource = OllamaServerSources::current);
  Q_DISABLE_COPY_MOVE(LocalModelsPickerModel)
  ~LocalModelsPickerModel() override;

  // Shows `state` in place of the manager's until the manager publishes again (previews and
  // snapshots), with the server source asked again.
  void present(const OllamaModelManager::State& state);

  [[nodiscard]] QString endpoint() const { return endpoint_; }
  void setEndpoint(const QString& endpoint);
  [[nodiscard]] QString selectedModel() const { return selectedModel_; }
  void setSelectedModel(const QString& model);
  [[nodiscard]] QList<LocalModelPickerRow> rows() const;
  [[nodiscard]] bool isRefreshing() const { return state().isRefreshing; }
  [[nodiscard]] bool isBusy() const { return state().activeModel.has_value(); }
  [[nodiscard]] QString stageTitleKey() const;
  [[nodiscard]] double progress() const { return state().progress.value_or(-1); }
  [[nodiscard]] QString progressText() const;
  [[nodiscard]] QString failureMessageKey() const;
  [[nodiscard]] QString unlistedActiveModel() const;
  [[nodiscard]] bool serviceMissing() const;
  [[nodiscard]] QString serverNoticeKey() const;
  [[nodiscard]] bool serverInstallNeeded() const;

  Q_INVOKABLE void refresh();
  Q_INVOKABLE void cancel();
  // The trimmed name when the custom field may be submitted now, else empty.
  Q_INVOKABLE [[nodiscard]] QString acceptableCustomModel(const QString& typed) const;
  // Hands a row's or an accepted custom name to the settings page.
  Q_INVOKABLE void choose(const QString& name);

 Q_SIGNALS:
  void changed();
  // The user chose this model; the settings page saves it and asks the manager to select it.
  void chosen(const QString& name);

 private:
  [[nodiscard]] const OllamaModelManager::State& state() const;
  // No server answers, and none is being asked for or prepared.
  [[nodiscard]] bool noServerAnswers() const;

  OllamaModelManager& manager_;
  ServerSource serverSource_;
  OllamaServerSource source_;
  Connection observing_;
  std::optional<OllamaModelManager::State> presented_;
  QString endpoint_;
  QString selectedModel_;
};

}  // namespace corvane
