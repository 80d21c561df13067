// The cloud profiles sheet: a working copy of the assistant's cloud profiles in which the user
// adds, edits, deletes and picks the active one, reported once to the host. Every base address
// passes the endpoint policy before the list leaves; the first key bound for an address off this
// machine asks for the privacy notice. Keys stay in memory: the sheet shows them only through its
// masked field and never writes or logs them.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include "Services/AI/AISettings.hpp"
#include "Views/Settings/CloudProfileRow.hpp"

namespace corvane {

class CloudProfilesSheetModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the assistant settings")

  // In list order.
  Q_PROPERTY(QList<corvane::CloudProfileRow> rows READ rows NOTIFY changed)
  Q_PROPERTY(bool editing READ editing NOTIFY changed)
  // The header: the list's title, or which profile the editor holds.
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString editName READ editName WRITE setEditName NOTIFY editChanged)
  Q_PROPERTY(QString editBaseURL READ editBaseURL WRITE setEditBaseURL NOTIFY editChanged)
  // For the masked field only.
  Q_PROPERTY(QString editAPIKey READ editAPIKey WRITE setEditAPIKey NOTIFY editChanged)
  Q_PROPERTY(QString editModel READ editModel WRITE setEditModel NOTIFY editChanged)
  // The editor's hint for the typed base address; empty: none.
  Q_PROPERTY(QString liveHint READ liveHint NOTIFY editChanged)
  Q_PROPERTY(bool liveHintIsWarning READ liveHintIsWarning NOTIFY editChanged)
  // The typed base address would pass Store; the live hint says why not.
  Q_PROPERTY(bool canStore READ canStore NOTIFY editChanged)
  // The line at the bottom, written by Store and Done only.
  Q_PROPERTY(QString endpointHint READ endpointHint NOTIFY changed)
  Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
  Q_PROPERTY(bool showPrivacy READ showPrivacy NOTIFY changed)
  Q_PROPERTY(bool showDeleteConfirm READ showDeleteConfirm NOTIFY changed)
  // Names the profile that Delete removes.
  Q_PROPERTY(QString deleteConfirmTitle READ deleteConfirmTitle NOTIFY changed)

 public:
  struct Result {
    // False: cancelled, the host keeps what it had.
    bool saved = false;
    std::vector<AICloudProfile> profiles;
    std::optional<std::string> activeId;
    bool acknowledged = false;
  };
  using Finish = std::function<void(Result)>;

  // `newID` gives upper-case UUID texts; `onFinish` is called once and may drop the sheet later
  // (not during the call).
  CloudProfilesSheetModel(std::vector<AICloudProfile> profiles, std::optional<std::string> activeId,
                          bool privacyAlreadyAcknowledged, std::function<std::string()> newID,
                          Finish onFinish, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CloudProfilesSheetModel)
  ~CloudProfilesSheetModel() override = default;

  [[nodiscard]] const std::vector<AICloudProfile>& draftProfiles() const { return draft_; }
  [[nodiscard]] const std::optional<std::string>& draftActiveId() const { return activeId_; }
  [[nodiscard]] const std::optional<AICloudProfile>& editedProfile() const { return editing_; }
  [[nodiscard]] bool isNew() const { return isNew_; }
  // Done must first ask for the privacy notice.
  [[nodiscard]] bool needsFirstRemoteAck() const;

  [[nodiscard]] QList<CloudProfileRow> rows() const;
  [[nodiscard]] bool editing() const { return editing_.has_value(); }
  [[nodiscard]] QString title() const;
  [[nodiscard]] QString editName() const;
  [[nodiscard]] QString editBaseURL() const;
  [[nodiscard]] QString editAPIKey() const;
  [[nodiscard]] QString editModel() const;
  void setEditName(const QString& text);
  void setEditBaseURL(const QString& text);
  void setEditAPIKey(const QString& text);
  void setEditModel(const QString& text);
  [[nodiscard]] QString liveHint() const;
  [[nodiscard]] bool liveHintIsWarning() const;
  [[nodiscard]] bool canStore() const;
  [[nodiscard]] QString endpointHint() const;
  [[nodiscard]] bool canDelete() const;
  [[nodiscard]] bool showPrivacy() const { return showPrivacy_; }
  [[nodiscard]] bool showDeleteConfirm() const { return showDeleteConfirm_; }
  [[nodiscard]] QString deleteConfirmTitle() const;

  Q_INVOKABLE void choose(const QString& id);
  Q_INVOKABLE void add();
  Q_INVOKABLE void edit(const QString& id);
  // The bottom bar's Delete: a profile goes with its key, so it asks first.
  Q_INVOKABLE void askDelete();
  // True: delete the active profile; false: keep it.
  Q_INVOKABLE void answerDelete(bool confirmed);
  Q_INVOKABLE void deleteActive();
  Q_INVOKABLE void store();
  Q_INVOKABLE void cancelEdit();
  // The Done button: only the stored list counts, an open editor is left out.
  Q_INVOKABLE void done();
  // Return: Store while the editor is open, otherwise Done.
  Q_INVOKABLE void returnPressed();
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void confirmPrivacy();
  Q_INVOKABLE void cancelPrivacy();

 Q_SIGNALS:
  void changed();
  void editChanged();

 private:
  // The profile the editor shows: the edited one, or a fresh one while nothing is edited.
  [[nodiscard]] AICloudProfile shownProfile() const;
  [[nodiscard]] AICloudProfile freshProfile(std::string name) const;
  [[nodiscard]] const AICloudProfile* draftProfile(const std::optional<std::string>& id) const;
  void editField(std::string AICloudProfile::*field, const QString& text);
  void finish(Result result);

  std::vector<AICloudProfile> draft_;
  std::optional<std::string> activeId_;
  bool acknowledged_;
  std::function<std::string()> newID_;
  Finish onFinish_;
  std::optional<AICloudProfile> editing_;
  bool isNew_ = false;
  bool showPrivacy_ = false;
  bool showDeleteConfirm_ = false;
  bool finished_ = false;
  std::string endpointHintKey_;
};

}  // namespace corvane
