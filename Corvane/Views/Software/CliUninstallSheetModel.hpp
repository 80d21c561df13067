// The command-line tool uninstall sheet: what of one tool goes (its background services, the
// program through the channel that installed it, chosen data folders), the command that the
// program removal amounts to, the confirmation, the run and its outcome. The run goes on after
// the sheet closes, and its result is then dropped; `onClose` is the only way out.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include <CleanupKit/CliTools/CliTool.hpp>
#include <CleanupKit/CliTools/CliUninstallOptions.hpp>
#include <CleanupKit/CliTools/CliUninstallResult.hpp>
#include <PlatformKit/MainQueue.hpp>

#include "Views/Software/CliUninstallDataRowValue.hpp"
#include "Views/Software/GuardedWork.hpp"
#include "Views/Software/UninstallErrorText.hpp"
#include "Views/Software/UninstallSheetModel.hpp"

namespace corvane {

// Every property that can change, or whose text is translated, notifies through the one signal
// `changed`. The CONSTANT ones are read once by a binding and not again, so nothing they read may
// change while the model lives. That is why `title` and `sourceLine` notify although they depend
// on `tool_` alone: their texts follow the interface language.
class CliUninstallSheetModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The software page makes the tool uninstall sheet's model")

  Q_PROPERTY(corvane::CliUninstallSheetModel::Phase phase READ phase NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString sourceLine READ sourceLine NOTIFY changed)
  Q_PROPERTY(QString detail READ detail CONSTANT)
  Q_PROPERTY(QString displayName READ displayName CONSTANT)
  Q_PROPERTY(bool isProtected READ isProtected CONSTANT)
  Q_PROPERTY(bool isHermesSensitive READ isHermesSensitive CONSTANT)
  Q_PROPERTY(bool hasAgents READ hasAgents CONSTANT)
  Q_PROPERTY(QString agentLabels READ agentLabels CONSTANT)
  Q_PROPERTY(bool hasProgram READ hasProgram NOTIFY changed)
  Q_PROPERTY(QString programRow READ programRow NOTIFY changed)
  Q_PROPERTY(QString programSize READ programSize NOTIFY changed)
  Q_PROPERTY(QString commandPreview READ commandPreview CONSTANT)
  Q_PROPERTY(QList<corvane::CliUninstallDataRowValue> dataRows READ dataRows NOTIFY changed)
  Q_PROPERTY(bool stopAgents READ stopAgents WRITE setStopAgents NOTIFY changed)
  Q_PROPERTY(bool uninstallProgram READ uninstallProgram WRITE setUninstallProgram NOTIFY changed)
  Q_PROPERTY(bool canSelectAll READ canSelectAll NOTIFY changed)
  Q_PROPERTY(bool canDeselectAll READ anythingOn NOTIFY changed)
  Q_PROPERTY(bool canUninstall READ canUninstall NOTIFY changed)
  Q_PROPERTY(QString selectedLine READ selectedLine NOTIFY changed)
  Q_PROPERTY(bool confirm READ confirm NOTIFY changed)
  Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
  Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY changed)
  Q_PROPERTY(corvane::CliUninstallSheetModel::Outcome outcome READ outcome NOTIFY changed)
  Q_PROPERTY(QString outcomeTitle READ outcomeTitle NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(QList<corvane::UninstallErrorValue> errorEntries READ errorValues NOTIFY changed)

 public:
  // A new model starts in `Preview`. The enum is registered with Q_ENUM so that QML can name its
  // values and the `phase` property can carry its type.
  enum Phase { Preview, Working, Done };
  Q_ENUM(Phase)
  enum Outcome { Succeeded, Partial, Failed };
  Q_ENUM(Outcome)

  using OnClose = std::function<void(const std::optional<CliUninstallResult>&)>;
  // Runs the removal off the main thread and calls back with its result on any thread. It must
  // go on after the sheet went.
  using Runner = std::function<void(const CliTool&, const CliUninstallOptions&,
                                    std::function<void(CliUninstallResult)>)>;

  // What the model needs done outside itself, handed in as functions so that a caller can put its
  // own in their place. As an aggregate it can be filled by position, so the order of the two
  // members matters to callers.
  struct Services {
    Runner run;
    std::function<void(const std::string&)> reveal;
  };

  // The tool is taken by value, so the sheet keeps describing the tool it was opened for even when
  // the caller's list changes. `queue` is kept by reference in the guarded work and must outlive
  // the model.
  CliUninstallSheetModel(CliTool tool, Services services, MainQueue& queue, OnClose onClose,
                         QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CliUninstallSheetModel)
  ~CliUninstallSheetModel() override = default;

  // For C++ callers and tests.
  [[nodiscard]] Phase phase() const { return phase_; }
  // Paths of the chosen data folders, spelled as in the tool's `dataDirs`.
  [[nodiscard]] const std::set<std::string>& selectedData() const { return selectedData_; }
  [[nodiscard]] const std::optional<CliUninstallResult>& result() const { return result_; }
  // Feeds both the selected line and the confirmation message, so the two name the same amount.
  [[nodiscard]] std::uint64_t selectedBytes() const;
  [[nodiscard]] bool allOptionsSelected() const;
  [[nodiscard]] CliUninstallOptions options() const;
  // The text key with its arguments, not yet translated, so a C++ caller can check which text was
  // picked whatever the language; `confirmTitle` turns it into words.
  [[nodiscard]] KeyedText confirmTitleText() const;
  [[nodiscard]] KeyedText confirmMessageText() const;
  [[nodiscard]] Outcome outcome() const;

  [[nodiscard]] QString title() const;
  [[nodiscard]] QString sourceLine() const;
  [[nodiscard]] QString detail() const { return QString::fromStdString(tool_.detail); }
  [[nodiscard]] QString displayName() const { return QString::fromStdString(tool_.displayName); }
  [[nodiscard]] bool isProtected() const { return tool_.isProtected; }
  [[nodiscard]] bool isHermesSensitive() const;
  [[nodiscard]] bool hasAgents() const { return !tool_.agents.empty(); }
  [[nodiscard]] QString agentLabels() const;
  [[nodiscard]] bool hasProgram() const;
  [[nodiscard]] QString programRow() const;
  [[nodiscard]] QString programSize() const;
  [[nodiscard]] QString commandPreview() const;
  [[nodiscard]] QList<CliUninstallDataRowValue> dataRows() const;
  [[nodiscard]] bool stopAgents() const { return stopAgents_; }
  void setStopAgents(bool on);
  [[nodiscard]] bool uninstallProgram() const { return uninstallProgram_; }
  void setUninstallProgram(bool on);
  [[nodiscard]] bool canSelectAll() const;
  // Also serves as the property `canDeselectAll`: there is something to switch off only while
  // something is on.
  [[nodiscard]] bool anythingOn() const;
  [[nodiscard]] bool canUninstall() const;
  [[nodiscard]] QString selectedLine() const;
  [[nodiscard]] bool confirm() const { return confirm_; }
  [[nodiscard]] QString confirmTitle() const;
  [[nodiscard]] QString confirmMessage() const;
  [[nodiscard]] QString outcomeTitle() const;
  [[nodiscard]] QString summary() const;
  [[nodiscard]] QList<UninstallErrorValue> errorValues() const;

  // The sheet came on screen: the options start afresh.
  Q_INVOKABLE void shown();
  Q_INVOKABLE void selectAllOptions();
  Q_INVOKABLE void deselectAll();
  // `dataRows` marks a folder as chosen when its exact path string is in the selection, so `path`
  // must be spelled as the row gives it.
  Q_INVOKABLE void setDataSelected(const QString& path, bool selected);
  // The property `confirm` has no setter, so a view opens and closes the confirmation through this
  // method and `dismissConfirm`.
  Q_INVOKABLE void requestConfirm();
  Q_INVOKABLE void dismissConfirm();
  Q_INVOKABLE void run();
  // Close (header, Escape): the result once the run finished, else nothing; Cancel: nothing;
  // Done: the result.
  Q_INVOKABLE void close();
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void finish();
  Q_INVOKABLE void reveal(const QString& path) const;
  Q_INVOKABLE bool revealIfPresent(const QString& path) const;
  [[nodiscard]] Q_INVOKABLE static bool pathExists(const QString& path) {
    // Asks the disk at the moment of the call and uses nothing of the sheet, which lets it be
    // static. No signal tells a view that the answer has changed.
    return UninstallErrorText::existingPath(path.toStdString()).has_value();
  }
  // The interface language changed.
  Q_INVOKABLE void retranslate() { Q_EMIT changed(); }

 Q_SIGNALS:
  // Each emission makes bindings read all the notifying properties again, so a method that changes
  // several fields should emit after its last write.
  void changed();

 private:
  CliTool tool_;
  Services services_;
  OnClose onClose_;
  // A runner may call back on any thread, so its result has to pass through this object's
  // `deliverer` to reach the fields below on the main queue. When the model is destroyed, the
  // alive mark goes with it and a late result is dropped.
  GuardedWork work_;

  bool stopAgents_ = false;
  bool uninstallProgram_ = false;
  // A set, so a path chosen twice is held, and counted, once.
  std::set<std::string> selectedData_;
  Phase phase_ = Preview;
  // Empty while there is no result to show; `summary` then gives an empty text.
  std::optional<CliUninstallResult> result_;
  // Kept as entries and turned into row values at each read, so `retranslate` makes the view fetch
  // them anew.
  std::vector<UninstallErrorText::Entry> errors_;
  bool confirm_ = false;
};

}  // namespace corvane
