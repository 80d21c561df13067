// The cloud profiles sheet over a working copy: the list operations, Store's and Done's endpoint
// rules (an empty base among them), the privacy question, Return in the editor and the hints.
#include <QMetaProperty>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/UUID.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Views/Settings/CloudProfilesSheetModel.hpp"

namespace corvane {
namespace {

using SheetResult = CloudProfilesSheetModel::Result;

// The tests drive the sheet's model directly: profiles go in through the constructor, changes stay
// in a draft, and the outcome comes back through a callback that Sheet appends to a vector, so the
// number of results tells whether the sheet has finished. An editor opened by add() or edit()
// closes through store() or cancelEdit(). done() reports the draft unless an endpoint is refused
// or the privacy question has to be answered first, while cancel() reports an unsaved result.
// profile() derives its texts from the id: "A" gives the name "Profile A" and the model "m-A".
AICloudProfile profile(std::string id, std::string base, std::string key = "") {
  return {id, "Profile " + id, std::move(base), "m-" + id, std::move(key)};
}

// The callback captures this, so a Sheet has to stay where it was built; a copied or moved one
// would still report into the old object. The results are declared before the model, so they exist
// before it is constructed and outlive it.
struct Sheet {
  std::vector<SheetResult> results;
  CloudProfilesSheetModel model;

  Sheet(std::vector<AICloudProfile> profiles, std::optional<std::string> active,
        bool acknowledged = false)
      : model(
            std::move(profiles), std::move(active), acknowledged,
            [] { return UUID().uuidString(); },
            [this](SheetResult result) { results.push_back(std::move(result)); }) {}

  // Ids come in draft order, so comparing the whole vector checks the order as well as which
  // profiles are left.
  [[nodiscard]] std::vector<std::string> ids() const {
    std::vector<std::string> ids;
    for (const auto& p : model.draftProfiles()) {
      ids.push_back(p.id);
    }
    return ids;
  }
};

TEST(CloudProfilesSheetModelTests, AnEmptyListReportsItsActiveId) {
  Sheet sheet({}, "kept");
  EXPECT_TRUE(sheet.model.rows().isEmpty());
  EXPECT_FALSE(sheet.model.canDelete());
  // With no profiles there is no endpoint to refuse and no key to ask about, so done() reports at
  // once and passes on the active id although no profile carries it.
  sheet.model.done();
  ASSERT_EQ(sheet.results.size(), 1U);
  EXPECT_TRUE(sheet.results[0].saved);
  EXPECT_TRUE(sheet.results[0].profiles.empty());
  EXPECT_EQ(sheet.results[0].activeId, "kept");
  EXPECT_FALSE(sheet.results[0].acknowledged);
}

TEST(CloudProfilesSheetModelTests, ChooseDeleteAndTheDeleteButton) {
  Sheet one({profile("A", "https://a.example.org/v1")}, "A");
  EXPECT_FALSE(one.model.canDelete()) << "the last profile stays";
  // Two profiles would allow a deletion, but without an active id there is none to act on.
  Sheet unselected({profile("A", "https://a.example.org/v1"), profile("B", "https://b.org/v1")},
                   std::nullopt);
  EXPECT_FALSE(unselected.model.canDelete());

  Sheet sheet({profile("A", "https://a.example.org/v1"), profile("B", "https://b.example.org/v1"),
               profile("C", "https://c.example.org/v1")},
              "A");
  sheet.model.choose("B");
  EXPECT_EQ(sheet.model.draftActiveId(), "B");
  const auto rows = sheet.model.rows();
  EXPECT_TRUE(rows[1].active);
  EXPECT_FALSE(rows[0].active);
  EXPECT_EQ(rows[1].detail, "m-B · https://b.example.org/v1");
  ASSERT_TRUE(sheet.model.canDelete());
  // deleteActive() acts without a question. With B gone from A, B, C, the active id goes to A, the
  // first of the list, and not to the neighbour C.
  sheet.model.deleteActive();
  EXPECT_EQ(sheet.ids(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(sheet.model.draftActiveId(), "A") << "the first remaining profile becomes active";
}

// Delete removes a profile with its key: it asks first, naming the profile it acts on.
TEST(CloudProfilesSheetModelTests, DeleteAsksFirstNamingTheProfile) {
  Sheet sheet({profile("A", "https://a.example.org/v1", "sk-a"),
               profile("B", "https://b.example.org/v1", "sk-b")},
              "B");
  // askDelete() only raises the question; the draft changes in answerDelete(true), which also
  // takes the question down.
  sheet.model.askDelete();
  ASSERT_TRUE(sheet.model.showDeleteConfirm());
  EXPECT_EQ(sheet.model.deleteConfirmTitle().toStdString(),
            L10n::format("settings.api_delete_title", {"Profile B"}));
  EXPECT_EQ(sheet.ids().size(), 2U) << "nothing goes before the answer";
  sheet.model.answerDelete(false);
  EXPECT_FALSE(sheet.model.showDeleteConfirm());
  EXPECT_EQ(sheet.ids().size(), 2U) << "Cancel keeps the profile";

  sheet.model.askDelete();
  sheet.model.answerDelete(true);
  EXPECT_EQ(sheet.ids(), (std::vector<std::string>{"A"}));
  EXPECT_EQ(sheet.model.draftActiveId(), "A");
  EXPECT_TRUE(sheet.results.empty()) << "the sheet still reports only at Done";

  // Only A is left by now, so askDelete() raises nothing, and the answer that follows must not
  // remove A either.
  sheet.model.askDelete();
  EXPECT_FALSE(sheet.model.showDeleteConfirm()) << "the last profile is never offered";
  sheet.model.answerDelete(true);
  EXPECT_EQ(sheet.ids().size(), 1U) << "an answer without a question does nothing";
}

// The header says what the editor holds and keeps the stored name while a new one is typed.
TEST(CloudProfilesSheetModelTests, TheTitleNamesTheEditedProfile) {
  Sheet sheet({profile("A", "https://a.example.org/v1")}, "A");
  EXPECT_EQ(sheet.model.title(), localizedText("settings.api_sheet_title"));
  sheet.model.edit("A");
  const QString editing =
      QString::fromStdString(L10n::format("settings.api_edit_title", {"Profile A"}));
  EXPECT_EQ(sheet.model.title(), editing);
  // The title is built from the name in the draft and not from the text field, so typing does not
  // change it before store().
  sheet.model.setEditName("Renamed");
  EXPECT_EQ(sheet.model.title(), editing);
  sheet.model.cancelEdit();
  sheet.model.add();
  EXPECT_EQ(sheet.model.title(), localizedText("settings.api_new_title"));
  sheet.model.cancelEdit();
  EXPECT_EQ(sheet.model.title(), localizedText("settings.api_sheet_title"));
}

TEST(CloudProfilesSheetModelTests, TheNameFieldShowsTheNameTheListShows) {
  for (const char* language : {"en", "zh-Hans"}) {
    // The language lives in the process-wide defaults, which is why the test sets it back to
    // English after the loop.
    ASSERT_TRUE(UserDefaults::standard().set("app.language", language).hasValue());
    // The stored names are ones whose shown form can differ from the stored text: the built-in
    // "Default", a numbered name in Chinese, and one with blanks around it. The editor has to open
    // with the row's title in each case.
    Sheet sheet({{"A", "Default", "https://a.example.org/v1", "m", ""},
                 {"B", "配置 2", "https://b.example.org/v1", "m", ""},
                 {"C", " Work ", "https://c.example.org/v1", "m", ""}},
                "A");
    for (const CloudProfileRow& row : sheet.model.rows()) {
      sheet.model.edit(row.id);
      EXPECT_EQ(sheet.model.editName(), row.title) << language;
      sheet.model.cancelEdit();
    }
    sheet.model.edit("A");
    EXPECT_EQ(sheet.model.editName().toStdString(), L10n::string("settings.api_default_name"));
    // Nothing was typed, so store() takes the localized text the field was filled with. That text
    // must still resolve to the built-in name.
    sheet.model.store();
    EXPECT_EQ(sheet.model.draftProfiles().front().localizedDisplayName(),
              L10n::string("settings.api_default_name"))
        << "stored as shown, it is still the built-in name";
  }
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
}

// A row's second line never ends or starts with a bare separator.
TEST(CloudProfilesSheetModelTests, ARowLeavesOutAMissingModelOrAddress) {
  // A has no address and B's model is a single space, which counts as missing; only C has both
  // parts and therefore the separator.
  Sheet sheet({{"A", "A", "", "gpt-4o-mini", ""},
               {"B", "B", "https://b.example.org/v1", " ", ""},
               {"C", "C", "https://c.example.org/v1", "m", ""}},
              "A");
  const auto rows = sheet.model.rows();
  EXPECT_EQ(rows[0].detail, "gpt-4o-mini");
  EXPECT_EQ(rows[1].detail, "https://b.example.org/v1");
  EXPECT_EQ(rows[2].detail, "m · https://c.example.org/v1");
}

TEST(CloudProfilesSheetModelTests, AddEditStoreAndCancel) {
  Sheet sheet({profile("A", "https://a.example.org/v1"), profile("B", "https://b.example.org/v1")},
              "A");
  sheet.model.add();
  ASSERT_TRUE(sheet.model.editing());
  EXPECT_TRUE(sheet.model.isNew());
  // The proposed number is one more than the profiles already in the list: 2 + 1 = 3.
  EXPECT_EQ(sheet.model.editName().toStdString(), L10n::format("settings.api_config_n", {3}));
  EXPECT_EQ(sheet.model.editModel(), "gpt-4o-mini");
  EXPECT_EQ(sheet.model.editAPIKey(), "");
  const std::string newID = sheet.model.editedProfile()->id;
  // The id comes from the generator passed in by Sheet: 8 hex digits, three groups of 4 and one of
  // 12, in upper case.
  EXPECT_TRUE(std::regex_match(newID, std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")))
      << newID;
  sheet.model.cancelEdit();
  EXPECT_EQ(sheet.ids().size(), 2U) << "Cancel drops the added profile";

  sheet.model.add();
  sheet.model.setEditName(" \t ");
  sheet.model.setEditBaseURL("api.example.net/v1/");
  sheet.model.setEditAPIKey("sk-new");
  sheet.model.store();
  ASSERT_FALSE(sheet.model.editing());
  ASSERT_EQ(sheet.ids().size(), 3U);
  const AICloudProfile& added = sheet.model.draftProfiles().back();
  EXPECT_EQ(added.name, L10n::string("settings.api_unnamed"));
  EXPECT_EQ(added.baseURL, "https://api.example.net/v1") << "stored in its normal form";
  EXPECT_EQ(added.apiKey, "sk-new");
  EXPECT_EQ(sheet.model.draftActiveId(), added.id) << "an added profile becomes active";

  // A is edited while the added profile is active, so this shows that storing an existing profile
  // neither moves it nor activates it.
  sheet.model.edit("A");
  EXPECT_FALSE(sheet.model.isNew());
  sheet.model.setEditModel("m-edited");
  sheet.model.store();
  EXPECT_EQ(sheet.ids().front(), "A") << "an edited profile keeps its place";
  EXPECT_EQ(sheet.model.draftProfiles().front().model, "m-edited");
  EXPECT_EQ(sheet.model.draftActiveId(), added.id) << "and the active id stays";
}

TEST(CloudProfilesSheetModelTests, StoreAndDoneCheckTheEndpoint) {
  // live is the hint shown while typing and hint is the one left after store(). They differ for
  // public https, where the editor notes that text leaves the device but storing leaves no
  // message.
  struct Case {
    const char* base;
    bool accepted;
    std::string hint;
    std::string live;
  };
  // Being accepted and having a hint are independent: plain http to a private network address is
  // stored with a warning, plain http to a public host is refused, and loopback http passes
  // without a word.
  const Case cases[] = {
      {"http://api.example.org/v1", false, "settings.endpoint_public_http_blocked",
       "settings.endpoint_public_http_blocked"},
      {"  ", false, "settings.endpoint_missing", "settings.endpoint_missing"},
      // Text that is no address is not sent after https.
      {"not a url", false, "settings.endpoint_invalid", "settings.endpoint_invalid"},
      {"ftp://files.example.org/v1", false, "settings.endpoint_invalid",
       "settings.endpoint_invalid"},
      {"http://192.168.1.20:8080/v1", true, "settings.endpoint_lan_http_risk",
       "settings.endpoint_lan_http_risk"},
      {"https://api.example.org/v1", true, "", "settings.endpoint_leaves_device"},
      {"http://127.0.0.1:11434/v1", true, "", ""},
  };
  for (const auto& c : cases) {
    Sheet sheet({profile("A", "https://a.example.org/v1")}, "A");
    sheet.model.add();
    sheet.model.setEditBaseURL(c.base);
    sheet.model.setEditAPIKey("sk-1");
    EXPECT_EQ(sheet.model.liveHint(), c.live.empty() ? QString() : localizedText(c.live)) << c.base;
    // canStore() has to agree with what store() then does, or the button would offer a store that
    // is refused.
    EXPECT_EQ(sheet.model.canStore(), c.accepted) << c.base;
    sheet.model.store();
    EXPECT_EQ(sheet.model.editing(), !c.accepted) << c.base;
    EXPECT_EQ(sheet.model.endpointHint(), c.hint.empty() ? QString() : localizedText(c.hint))
        << c.base;
    if (!c.accepted) {
      EXPECT_EQ(sheet.model.editBaseURL(), c.base) << "the typed text stays";
      EXPECT_EQ(sheet.model.editAPIKey(), "sk-1");
      sheet.model.cancelEdit();
      EXPECT_EQ(sheet.model.endpointHint(), localizedText(c.hint))
          << "the hint outlives the editor";
    }
    // The list starts with one profile. An accepted one makes it 2; a refused one was only ever in
    // the editor, so it stays at 1.
    EXPECT_EQ(sheet.ids().size(), c.accepted ? 2U : 1U) << c.base;

    // The same base arriving from the host stops Done.
    Sheet given({profile("A", "https://a.example.org/v1"), profile("B", c.base)}, "A", true);
    // The profile under test is B while A is active, so done() has to look beyond the active
    // profile. The sheet was opened as acknowledged, which rules out the privacy question as the
    // reason for a missing result.
    given.model.done();
    EXPECT_EQ(given.results.size(), c.accepted ? 1U : 0U) << c.base;
    if (!c.accepted) {
      EXPECT_EQ(given.model.endpointHint(), localizedText(c.hint)) << c.base;
    }
  }
}

TEST(CloudProfilesSheetModelTests, ThePrivacyQuestion) {
  struct Case {
    const char* name;
    std::vector<AICloudProfile> profiles;
    bool acknowledged;
    bool asks;
  };
  // The question needs three things at once: a key that is not blank, an endpoint other than
  // loopback, and no earlier consent. A private network address still counts as remote here.
  const Case cases[] = {
      {"remote with a key", {profile("A", "https://a.example.org/v1", "sk")}, false, true},
      {"network with a key", {profile("A", "http://10.0.0.5/v1", "sk")}, false, true},
      {"blank key", {profile("A", "https://a.example.org/v1", " \n")}, false, false},
      {"loopback with a key", {profile("A", "http://127.0.0.1:11434/v1", "sk")}, false, false},
      {"already accepted", {profile("A", "https://a.example.org/v1", "sk")}, true, false},
  };
  for (const auto& c : cases) {
    Sheet sheet(c.profiles, "A", c.acknowledged);
    EXPECT_EQ(sheet.model.needsFirstRemoteAck(), c.asks) << c.name;
    sheet.model.done();
    EXPECT_EQ(sheet.model.showPrivacy(), c.asks) << c.name;
    if (!c.asks) {
      ASSERT_EQ(sheet.results.size(), 1U) << c.name;
      // Finishing without the question must not count as consent, so the flag comes back as it
      // went in.
      EXPECT_EQ(sheet.results[0].acknowledged, c.acknowledged) << c.name;
      continue;
    }
    EXPECT_TRUE(sheet.results.empty()) << c.name;
    sheet.model.cancelPrivacy();
    EXPECT_FALSE(sheet.model.showPrivacy());
    EXPECT_TRUE(sheet.results.empty()) << c.name << ": the dialog's Cancel reports nothing";
    // Cancelling the question leaves the sheet open and unacknowledged, so done() has to raise it
    // again before confirmPrivacy() can finish.
    sheet.model.done();
    sheet.model.confirmPrivacy();
    ASSERT_EQ(sheet.results.size(), 1U) << c.name;
    EXPECT_TRUE(sheet.results[0].acknowledged) << c.name;
    EXPECT_EQ(sheet.results[0].profiles[0].apiKey, "sk") << "keys leave inside the result";
  }
}

TEST(CloudProfilesSheetModelTests, ReturnStoresAnOpenEditorAndDoneLeavesItOut) {
  Sheet sheet({profile("A", "https://a.example.org/v1")}, "A", true);
  sheet.model.edit("A");
  sheet.model.setEditAPIKey("sk-typed");
  // returnPressed() stores while an editor is open and acts as done() otherwise, so finishing from
  // an open editor takes two presses.
  sheet.model.returnPressed();
  EXPECT_FALSE(sheet.model.editing()) << "Return stored the editor";
  EXPECT_TRUE(sheet.results.empty()) << "and did not finish the sheet";
  EXPECT_EQ(sheet.model.draftProfiles()[0].apiKey, "sk-typed");

  sheet.model.edit("A");
  sheet.model.setEditAPIKey("sk-unsaved");
  // done() reports the draft and leaves out the text of an open editor: the result holds
  // "sk-typed" from the earlier store, not "sk-unsaved".
  sheet.model.done();
  ASSERT_EQ(sheet.results.size(), 1U);
  EXPECT_EQ(sheet.results[0].profiles[0].apiKey, "sk-typed") << "a click on Done keeps the rule";

  Sheet listed({profile("A", "https://a.example.org/v1")}, "A", true);
  listed.model.returnPressed();
  EXPECT_EQ(listed.results.size(), 1U) << "Return over the list is Done";
}

TEST(CloudProfilesSheetModelTests, CancelReportsCancelledOnce) {
  Sheet sheet({profile("A", "https://a.example.org/v1")}, "A");
  sheet.model.add();
  // cancel() ends the sheet even with an editor open, and the done() after it must not add a
  // second result.
  sheet.model.cancel();
  sheet.model.done();
  ASSERT_EQ(sheet.results.size(), 1U);
  EXPECT_FALSE(sheet.results[0].saved);
}

TEST(CloudProfilesSheetModelTests, RowsNeverShowKeys) {
  Sheet sheet({profile("A", "https://a.example.org/v1", "sk-secret")}, "A");
  // Every field the row has, so a field added later is checked too.
  const QMetaObject& fields = CloudProfileRow::staticMetaObject;
  for (const CloudProfileRow& row : sheet.model.rows()) {
    // Starting at propertyOffset() skips properties inherited from a base and visits the ones the
    // row type itself declares.
    for (int index = fields.propertyOffset(); index < fields.propertyCount(); ++index) {
      const QVariant value = fields.property(index).readOnGadget(&row);
      EXPECT_FALSE(value.toString().contains("sk-secret")) << fields.property(index).name();
    }
  }
}

}  // namespace
}  // namespace corvane
