/*
 * Derives what the local model picker shows from the model manager's state, the selected model and
 * the source a server could come from. Getters compute their result on each call, and the single
 * changed() signal makes QML read them all again. A state given to present() replaces the
 * manager's in every getter until the manager next publishes. Choices leave through the chosen()
 * signal, while refresh and cancel go to the manager.
 */
#include "Views/LocalModels/LocalModelsPickerModel.hpp"

#include <QPointer>

#include "Foundation/Localization/QtText.hpp"
#include "Services/AI/LocalModels/LocalModelRows.hpp"

namespace corvane {
namespace {

LocalModelRowControl::Control controlOf(LocalModelRow::Control control) {
  switch (control) {
    case LocalModelRow::Control::progress:
      return LocalModelRowControl::Progress;
    case LocalModelRow::Control::inUse:
      return LocalModelRowControl::InUse;
    case LocalModelRow::Control::button:
      break;
  }
  return LocalModelRowControl::Button;
}

}  // namespace

LocalModelsPickerModel::LocalModelsPickerModel(QObject* parent)
    : LocalModelsPickerModel(OllamaModelManager::shared(), parent) {}

// serverSource_ is declared before source_, so it is initialized first and can be called to fill
// source_; swapping the two members would call an empty function.
LocalModelsPickerModel::LocalModelsPickerModel(OllamaModelManager& manager, QObject* parent,
                                               ServerSource serverSource)
    : QObject(parent),
      manager_(manager),
      serverSource_(std::move(serverSource)),
      source_(serverSource_()) {
  // The manager publishes on the main queue, which is the GUI thread.
  observing_ = manager_.changed.connect([self = QPointer<LocalModelsPickerModel>(this)] {
    // The QPointer turns null when the model is destroyed, so a late publication does nothing.
    if (self) {
      self->presented_.reset();
      Q_EMIT self->changed();
    }
  });
}

LocalModelsPickerModel::~LocalModelsPickerModel() = default;

const OllamaModelManager::State& LocalModelsPickerModel::state() const {
  // The reference points into presented_ or the manager, so it should be used at once and not kept
  // across a change of state.
  return presented_ ? *presented_ : manager_.state();
}

void LocalModelsPickerModel::present(const OllamaModelManager::State& state) {
  presented_ = state;
  // Asked before the signal, so the getters QML calls in response combine the new state with a
  // current source.
  source_ = serverSource_();
  Q_EMIT changed();
}

void LocalModelsPickerModel::setEndpoint(const QString& endpoint) {
  // An unchanged value stays silent, since changed() makes QML read every property again, the rows
  // included.
  if (endpoint != endpoint_) {
    endpoint_ = endpoint;
    Q_EMIT changed();
  }
}

void LocalModelsPickerModel::setSelectedModel(const QString& model) {
  if (model != selectedModel_) {
    selectedModel_ = model;
    Q_EMIT changed();
  }
}

QList<LocalModelPickerRow> LocalModelsPickerModel::rows() const {
  QList<LocalModelPickerRow> list;
  // The selected model is an input here, which is why setSelectedModel has to signal a change for
  // the rows too.
  for (const LocalModelRow& row : LocalModelRows::rows(state(), selectedModel_.toStdString())) {
    list.push_back({.name = qtText(row.choice.name),
                    .title = qtText(row.choice.title),
                    .sizeText = qtText(row.sizeText),
                    .control = controlOf(row.control),
                    .buttonKey = qtText(row.buttonKey),
                    .buttonEnabled = row.buttonEnabled && !serverInstallNeeded(),
                    .installed = row.installedName.has_value(),
                    .nameToSelect = qtText(row.nameToSelect)});
  }
  return list;
}

QString LocalModelsPickerModel::stageTitleKey() const {
  return qtText(titleKey(state().stage));
}

QString LocalModelsPickerModel::progressText() const {
  // The test is on the optional, so a progress of 0 still gives a text and only an unknown one
  // gives none.
  return state().progress ? qtText(LocalModelRows::percentText(*state().progress)) : QString();
}

QString LocalModelsPickerModel::failureMessageKey() const {
  return state().failure ? qtText(state().failure->messageKey()) : QString();
}

QString LocalModelsPickerModel::unlistedActiveModel() const {
  return qtText(LocalModelRows::unlistedActiveModel(state()).value_or(""));
}

bool LocalModelsPickerModel::noServerAnswers() const {
  // A port another account holds is not a missing service: no server of our own could start.
  const bool portTaken =
      state().failure && state().failure->kind == OllamaModelFailure::Kind::foreignServer;
  // All three must hold: the catalog is unavailable, no model is active, and the failure is not a
  // foreign server. A running refresh is left out on purpose of this test, so callers decide about
  // it themselves.
  return state().catalogUnavailable && !state().activeModel && !portTaken;
}

bool LocalModelsPickerModel::serviceMissing() const {
  // During a refresh this turns false while serverInstallNeeded can stay true, so the block on
  // choices does not lift just because a check is running.
  return noServerAnswers() && !state().isRefreshing;
}

QString LocalModelsPickerModel::serverNoticeKey() const {
  if (!noServerAnswers()) {
    return {};
  }
  // With no source at all the switch falls through to the hint for installing a server by hand,
  // the same case in which serverInstallNeeded holds.
  switch (source_) {
    case OllamaServerSource::installedProgram:
      return qtText(textKey("settings.local_service_starts"));
    case OllamaServerSource::download:
      return qtText(textKey("settings.local_server_download_hint"));
    case OllamaServerSource::none:
      break;
  }
  return qtText(textKey("settings.local_install_self"));
}

bool LocalModelsPickerModel::serverInstallNeeded() const {
  return noServerAnswers() && source_ == OllamaServerSource::none;
}

void LocalModelsPickerModel::refresh() {
  // The user may have installed a server since: its program, or one that now answers.
  source_ = serverSource_();
  // source_ is set before the request, so it is already current when the manager's publication
  // makes QML read the properties again.
  manager_.refresh(endpoint_.toStdString());
}

void LocalModelsPickerModel::cancel() {
  manager_.cancel();
}

QString LocalModelsPickerModel::acceptableCustomModel(const QString& typed) const {
  if (serverInstallNeeded()) {
    return {};
  }
  // A name that is not acceptable comes back as an empty string, which choose() ignores.
  return qtText(LocalModelRows::acceptableCustomModel(typed.toStdString(), state()).value_or(""));
}

void LocalModelsPickerModel::choose(const QString& name) {
  // These conditions hold for any caller, whether a row or the custom field. The name is passed on
  // as given, so a typed one should go through acceptableCustomModel first.
  if (!isBusy() && !serverInstallNeeded() && !name.isEmpty()) {
    Q_EMIT chosen(name);
  }
}

}  // namespace corvane
