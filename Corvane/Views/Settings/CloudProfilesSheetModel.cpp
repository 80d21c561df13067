// The cloud profiles sheet's working copy, editor and commit rules.
#include "Views/Settings/CloudProfilesSheetModel.hpp"

#include <algorithm>

#include <PlatformKit/Text.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Services/AI/AIEndpointPolicy.hpp"

namespace corvane {
namespace {

// Edits a working copy of the profile list and hands the outcome to a callback at most once. The
// state has two layers: the editor holds a copy of one profile, which store() checks, normalizes
// and writes into the draft, and done() checks the whole draft again, may stop for the privacy
// question and then goes through finish(). refusal() is the shared gate for the live hint, the
// Store button, store() and done(). Opening or closing the editor emits both signals, because
// changed covers the list, header and dialogs and editChanged covers the fields.
bool isBlank(std::string_view text) {
  return Text::trimmingWhitespaceAndNewlines(text).empty();
}

// Spaces and tabs only: a name's line breaks stay.
bool isBlankName(std::string_view name) {
  return name.find_first_not_of(" \t") == std::string_view::npos;
}

// Why a base address may not leave the sheet; empty when it may. Text that is no address at all
// is told apart from an internet address without TLS, so the user is not sent after https.
std::string_view refusal(std::string_view base) {
  if (isBlank(base)) {
    return textKey("settings.endpoint_missing");
  }
  const auto c = AIEndpointPolicy::classify(base);
  if (c.kind != AIEndpointKind::invalid) {
    return {};
  }
  return c.host.empty() ? textKey("settings.endpoint_invalid")
                        : textKey("settings.endpoint_public_http_blocked");
}

// Model and address joined by the separator; a missing one leaves no dangling separator.
std::string rowDetail(const AICloudProfile& profile) {
  // With one part blank the other stands alone; with both blank the model text is returned as it
  // is.
  if (isBlank(profile.baseURL) || isBlank(profile.model)) {
    return isBlank(profile.baseURL) ? profile.model : profile.baseURL;
  }
  return L10n::format("settings.api_profile_detail", {profile.model, profile.baseURL});
}

}  // namespace

CloudProfilesSheetModel::CloudProfilesSheetModel(std::vector<AICloudProfile> profiles,
                                                 std::optional<std::string> activeId,
                                                 bool privacyAlreadyAcknowledged,
                                                 std::function<std::string()> newID,
                                                 Finish onFinish, QObject* parent)
    : QObject(parent),
      draft_(std::move(profiles)),
      activeId_(std::move(activeId)),
      acknowledged_(privacyAlreadyAcknowledged),
      newID_(std::move(newID)),
      onFinish_(std::move(onFinish)) {}

bool CloudProfilesSheetModel::needsFirstRemoteAck() const {
  if (acknowledged_) {
    return false;
  }
  return std::any_of(draft_.begin(), draft_.end(), [](const AICloudProfile& profile) {
    // A profile without a key never raises the question, wherever its address points.
    if (isBlank(profile.apiKey)) {
      return false;
    }
    const auto kind = AIEndpointPolicy::classify(profile.baseURL).kind;
    // Loopback stays on this machine, so it does not count; a private LAN address does, with or
    // without TLS.
    return kind == AIEndpointKind::privateLAN || kind == AIEndpointKind::remote;
  });
}

QList<CloudProfileRow> CloudProfilesSheetModel::rows() const {
  QList<CloudProfileRow> rows;
  for (const auto& profile : draft_) {
    // Comparing an empty optional with a string gives false, so without an active id no row is
    // marked.
    rows.append({.id = qtText(profile.id),
                 .title = qtText(profile.localizedDisplayName()),
                 .detail = qtText(rowDetail(profile)),
                 .active = activeId_ == profile.id});
  }
  return rows;
}

// Builds the profile without touching the draft. newID_ is called unchecked, so it must hold a
// callable by the time add() runs.
AICloudProfile CloudProfilesSheetModel::freshProfile(std::string name) const {
  return {newID_(), std::move(name), AISettings::defaultCloudBaseURL(), "gpt-4o-mini", ""};
}

const AICloudProfile* CloudProfilesSheetModel::draftProfile(
    const std::optional<std::string>& id) const {
  // An empty id equals no profile's id and so ends in a null result. The returned pointer reaches
  // into draft_ and holds only until the list next changes.
  const auto found = std::find_if(draft_.begin(), draft_.end(),
                                  [&](const auto& profile) { return profile.id == id; });
  return found == draft_.end() ? nullptr : &*found;
}

QString CloudProfilesSheetModel::title() const {
  if (!editing_) {
    return qtText(L10n::string("settings.api_sheet_title"));
  }
  // The stored name, so the title does not change while the name is typed.
  const AICloudProfile* stored = isNew_ ? nullptr : draftProfile(editing_->id);
  // A new profile has no stored entry yet, so it gets the plain title, as does an edited id that
  // the draft does not contain.
  return stored ? qtText(L10n::format("settings.api_edit_title", {stored->localizedDisplayName()}))
                : qtText(L10n::string("settings.api_new_title"));
}

AICloudProfile CloudProfilesSheetModel::shownProfile() const {
  if (editing_) {
    return *editing_;
  }
  // Same defaults as freshProfile() but with an empty id, so reading the editor's properties does
  // not use up an id from newID_.
  return {"", "", AISettings::defaultCloudBaseURL(), "gpt-4o-mini", ""};
}

QString CloudProfilesSheetModel::editName() const {
  return qtText(shownProfile().name);
}

QString CloudProfilesSheetModel::editBaseURL() const {
  return qtText(shownProfile().baseURL);
}

QString CloudProfilesSheetModel::editAPIKey() const {
  return qtText(shownProfile().apiKey);
}

QString CloudProfilesSheetModel::editModel() const {
  return qtText(shownProfile().model);
}

// One path for the four setters, which differ only in the member pointer they pass. Unchanged text
// emits nothing, so a field bound both ways does not keep triggering itself.
void CloudProfilesSheetModel::editField(std::string AICloudProfile::*field, const QString& text) {
  // The fields exist only while the editor is open.
  if (!editing_) {
    return;
  }
  std::string value = text.toStdString();
  if ((*editing_).*field == value) {
    return;
  }
  (*editing_).*field = std::move(value);
  Q_EMIT editChanged();
}

void CloudProfilesSheetModel::setEditName(const QString& text) {
  editField(&AICloudProfile::name, text);
}

void CloudProfilesSheetModel::setEditBaseURL(const QString& text) {
  editField(&AICloudProfile::baseURL, text);
}

void CloudProfilesSheetModel::setEditAPIKey(const QString& text) {
  editField(&AICloudProfile::apiKey, text);
}

void CloudProfilesSheetModel::setEditModel(const QString& text) {
  editField(&AICloudProfile::model, text);
}

QString CloudProfilesSheetModel::liveHint() const {
  const std::string base = shownProfile().baseURL;
  // Refusal comes first, so the cases below deal only with addresses that store() would accept.
  if (const auto refused = refusal(base); !refused.empty()) {
    return qtText(L10n::string(refused));
  }
  const auto c = AIEndpointPolicy::classify(base);
  if (c.kind == AIEndpointKind::loopback) {
    return {};
  }
  if (c.kind == AIEndpointKind::privateLAN && !c.usesTLS) {
    return qtText(L10n::string("settings.endpoint_lan_http_risk"));
  }
  // Remote addresses end here, and so do private LAN ones that use TLS.
  return qtText(L10n::string("settings.endpoint_leaves_device"));
}

bool CloudProfilesSheetModel::liveHintIsWarning() const {
  const std::string base = shownProfile().baseURL;
  const auto c = AIEndpointPolicy::classify(base);
  // Marks a refusal or a LAN address without TLS as a warning. The plain notice that data leaves
  // the device is not one.
  return !refusal(base).empty() || (c.kind == AIEndpointKind::privateLAN && !c.usesTLS);
}

bool CloudProfilesSheetModel::canStore() const {
  // Only the address can block storing; a blank name is replaced in store().
  return editing_ && refusal(editing_->baseURL).empty();
}

QString CloudProfilesSheetModel::deleteConfirmTitle() const {
  const AICloudProfile* active = draftProfile(activeId_);
  return active
             ? qtText(L10n::format("settings.api_delete_title", {active->localizedDisplayName()}))
             : QString();
}

QString CloudProfilesSheetModel::endpointHint() const {
  return endpointHintKey_.empty() ? QString() : qtText(L10n::string(endpointHintKey_));
}

bool CloudProfilesSheetModel::canDelete() const {
  // Two profiles are the minimum, so deleting cannot empty a list of distinct ids: with two, one
  // remains and the button goes off.
  return activeId_.has_value() && draft_.size() >= 2;
}

void CloudProfilesSheetModel::choose(const QString& id) {
  activeId_ = id.toStdString();
  Q_EMIT changed();
}

void CloudProfilesSheetModel::add() {
  // The new profile lives only in editing_ until store() appends it, so cancelling leaves the list
  // as it was. With two profiles in the draft the suggested name gets the number 3.
  isNew_ = true;
  editing_ = freshProfile(
      L10n::format("settings.api_config_n", {static_cast<std::int64_t>(draft_.size()) + 1}));
  Q_EMIT changed();
  Q_EMIT editChanged();
}

void CloudProfilesSheetModel::edit(const QString& id) {
  const auto found = std::find_if(draft_.begin(), draft_.end(), [&](const auto& profile) {
    return profile.id == id.toStdString();
  });
  // An unknown id leaves the current editor state alone.
  if (found == draft_.end()) {
    return;
  }
  isNew_ = false;
  editing_ = *found;
  // The field shows the name the list shows, so a built-in name reads in the interface language.
  editing_->name = found->localizedDisplayName();
  Q_EMIT changed();
  Q_EMIT editChanged();
}

void CloudProfilesSheetModel::askDelete() {
  if (!canDelete()) {
    return;
  }
  showDeleteConfirm_ = true;
  Q_EMIT changed();
}

void CloudProfilesSheetModel::answerDelete(bool confirmed) {
  // An answer counts only while the question is open. deleteActive() makes another profile active,
  // so a repeated answer would otherwise remove that one too.
  if (!showDeleteConfirm_) {
    return;
  }
  showDeleteConfirm_ = false;
  if (confirmed) {
    deleteActive();
  }
  Q_EMIT changed();
}

void CloudProfilesSheetModel::deleteActive() {
  if (!canDelete()) {
    return;
  }
  // canDelete() above guarantees that activeId_ holds a value here. Erasing comes before choosing
  // the successor, or the first entry could be the one being deleted. From A, B, C with B active,
  // A and C remain and A becomes active.
  std::erase_if(draft_, [&](const auto& profile) { return profile.id == *activeId_; });
  activeId_ = draft_.empty() ? std::nullopt : std::optional(draft_.front().id);
  Q_EMIT changed();
}

void CloudProfilesSheetModel::store() {
  if (!editing_) {
    return;
  }
  // Work on a copy: when the address is refused, the editor stays open with exactly what was
  // typed, even a blank name.
  AICloudProfile profile = *editing_;
  if (isBlankName(profile.name)) {
    profile.name = L10n::string("settings.api_unnamed");
  }
  if (const auto refused = refusal(profile.baseURL); !refused.empty()) {
    // The key is kept rather than the text, so endpointHint() looks up the wording at each read.
    endpointHintKey_ = refused;
    Q_EMIT changed();
    return;
  }
  const auto c = AIEndpointPolicy::classify(profile.baseURL);
  // When normalization yields nothing, the address stays as typed.
  if (auto normalized = AIEndpointPolicy::normalizedBaseURLString(profile.baseURL)) {
    profile.baseURL = std::move(*normalized);
  }
  // Assigned in both cases, so a successful store also clears the hint of an earlier refusal.
  endpointHintKey_ = c.kind == AIEndpointKind::privateLAN && !c.usesTLS
                         ? std::string(textKey("settings.endpoint_lan_http_risk"))
                         : std::string();
  if (isNew_) {
    // The id must be copied before the profile is moved into the list. A new profile becomes the
    // active one at once; an edited one replaces its entry in place and leaves the choice alone.
    activeId_ = profile.id;
    draft_.push_back(std::move(profile));
  } else {
    const auto found = std::find_if(draft_.begin(), draft_.end(),
                                    [&](const auto& stored) { return stored.id == profile.id; });
    if (found != draft_.end()) {
      *found = std::move(profile);
    }
  }
  editing_.reset();
  isNew_ = false;
  Q_EMIT changed();
  Q_EMIT editChanged();
}

void CloudProfilesSheetModel::cancelEdit() {
  // isNew_ may keep its old value, since add() and edit() both set it when they open the editor.
  editing_.reset();
  Q_EMIT changed();
  Q_EMIT editChanged();
}

void CloudProfilesSheetModel::done() {
  // Profiles handed to the constructor never went through store(), so each address is checked
  // here. The first refused one in list order supplies the hint.
  for (const auto& profile : draft_) {
    if (const auto refused = refusal(profile.baseURL); !refused.empty()) {
      endpointHintKey_ = refused;
      Q_EMIT changed();
      return;
    }
  }
  // Nothing is reported yet; confirmPrivacy() completes the save.
  if (needsFirstRemoteAck()) {
    showPrivacy_ = true;
    Q_EMIT changed();
    return;
  }
  finish({true, draft_, activeId_, acknowledged_});
}

void CloudProfilesSheetModel::returnPressed() {
  if (editing_) {
    store();
  } else {
    done();
  }
}

void CloudProfilesSheetModel::cancel() {
  // A default Result has saved false, so the draft is dropped.
  finish({});
}

void CloudProfilesSheetModel::confirmPrivacy() {
  if (!showPrivacy_) {
    return;
  }
  showPrivacy_ = false;
  Q_EMIT changed();
  // Reports the notice as acknowledged, while done() passes on the value the sheet was created
  // with.
  finish({true, draft_, activeId_, true});
}

void CloudProfilesSheetModel::cancelPrivacy() {
  // The draft is untouched and the sheet stays open; pressing Done again asks again if a profile
  // still needs it.
  showPrivacy_ = false;
  Q_EMIT changed();
}

void CloudProfilesSheetModel::finish(Result result) {
  if (finished_) {
    return;
  }
  // Set before the callback, so a call that comes back into the sheet cannot report a second
  // result.
  finished_ = true;
  if (onFinish_) {
    onFinish_(std::move(result));
  }
}

}  // namespace corvane
