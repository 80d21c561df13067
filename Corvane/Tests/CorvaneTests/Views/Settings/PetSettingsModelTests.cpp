// The settings page's pet section over a pack store in a private home: which row is marked, the
// idle frame each pack previews, the status line's colour, importing through a scripted open
// panel (chosen, cancelled in the panel, refused, cancelled while unpacking) and removal.
#include <QSignalSpy>
#include <QThreadPool>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <PetArchiveTestSupport/PetArchiveFixtures.hpp>
#include <gtest/gtest.h>

#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Services/Pet/PetPackFrameImageProvider.hpp"
#include "Tests/CorvaneTests/Services/Pet/PetPackStoreFixture.hpp"
#include "Views/Settings/PetSettingsModel.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::PetPackStoreFixture;

// The pet section's model runs over a real pack store whose folders, defaults and frames belong to
// the fixture. Tests that need installed packs add them first and then call open(), which builds
// the store and the model on top. An import goes from importPetPack() through the scripted panel,
// which records the request and answers at once with the chosen path, to a worker in the global
// thread pool, and its end is announced by importingChanged. Expected lines are built with the
// same localized texts the model uses.
QString format(std::string_view key, const std::string& argument) {
  return QString::fromStdString(L10n::format(key, {argument}));
}

class PetSettingsModelTests : public ::testing::Test {
 protected:
  // The language is process-wide and one of the tests leaves it at Chinese, so each test sets it
  // to English again.
  void SetUp() override {
    ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }

  // Called at most once per test, after packs have been added. The limits go to the store; the
  // default ones let the small test archives through.
  PetSettingsModel& open(PetArchiveLimits limits = {}) {
    store = std::make_unique<PetPackStore>(
        PetPackStore::Environment{fixture.context, fixture.defaults, fixture.frames, limits});
    PetSettingsEnvironment environment;
    // The environment takes plain pointers, so the store and the fixture have to outlive the
    // model.
    environment.store = store.get();
    environment.defaults = &fixture.defaults;
    environment.notifications = &fixture.notifications;
    environment.downloadsFolder = QString::fromStdString(fixture.home / "Downloads");
    environment.pickArchive = [this](const PetArchivePickRequest& request,
                                     std::function<void(const QString&)> done) {
      requests.push_back(request);
      // The answer comes before pickArchive returns, so a chosen path has already started the
      // import when importPetPack() comes back.
      done(chosen);
    };
    model = std::make_unique<PetSettingsModel>(std::move(environment));
    return *model;
  }

  // The sheet image is written to a file and its bytes are read back into the archive. The archive
  // is named after the id, so a second call with the same id replaces the first file; a pack
  // already installed from it is not touched.
  std::string zipOf(const std::string& id, const std::string& displayName) {
    auto manifest = PetPackStoreFixture::manifest(id, displayName);
    testing::saveImage(testing::fixtureSheet(4, 2, 100, 100), fixture.temporary / "sheet.png");
    testing::ZipFixture zip(fixture.temporary / (id + ".zip"));
    std::ifstream sheet(fixture.temporary / "sheet.png", std::ios::binary);
    zip.file("pet.json", manifest.dump())
        .file("sheet.png", std::string(std::istreambuf_iterator<char>(sheet), {}));
    return zip.write();
  }

  // Runs the panel with `path` chosen and waits for the import to end.
  void importChosen(const std::string& path) {
    chosen = QString::fromStdString(path);
    // The spy is attached before the import starts, so that it cannot miss the end.
    QSignalSpy ended(model.get(), &PetSettingsModel::importingChanged);
    model->importPetPack();
    ASSERT_TRUE(model->importing());
    EXPECT_EQ(model->hint(), localizedText("settings.pet_importing"));
    // wait() runs the event loop until a further emission and ignores those already recorded, so
    // the signal for the start cannot be taken for the end.
    ASSERT_TRUE(ended.wait(10000));
    ASSERT_FALSE(model->importing());
  }

  // Which skin rows, then which pack rows, are marked.
  std::vector<bool> skinMarks() const {
    std::vector<bool> found;
    for (const PetSkinRow& row : model->skins()) {
      found.push_back(row.skin == model->selectedSkin());
    }
    return found;
  }
  std::vector<bool> packMarks() const {
    std::vector<bool> found;
    for (const PetPackRow& row : model->packs()) {
      found.push_back(row.id == model->activePackId());
    }
    return found;
  }

  // Members are destroyed in reverse order: the model goes before the store it points to, and the
  // store before the fixture.
  PetPackStoreFixture fixture;
  std::unique_ptr<PetPackStore> store;
  std::unique_ptr<PetSettingsModel> model;
  std::vector<PetArchivePickRequest> requests;
  // What the scripted panel answers; an empty string stands for a panel that was cancelled.
  QString chosen;
};

TEST_F(PetSettingsModelTests, AtMostOneRowIsMarkedAndTheSkinOutlivesAPack) {
  struct Case {
    const char* label;
    std::optional<std::string> storedSkin;
    std::optional<std::string> activePack;
    std::vector<bool> skins;
    std::vector<bool> packs;
  };
  // There is one skin row, the knight, and the packs are listed as ant, then fox, so {false, true}
  // means fox is in use. The knight is marked when nothing is stored, but an unknown skin such as
  // "wizard" marks no row instead of falling back to it.
  const std::vector<Case> cases = {
      {"nothing stored", std::nullopt, std::nullopt, {true}, {false, false}},
      {"knight stored", "knight", std::nullopt, {true}, {false, false}},
      {"a pack in use", "knight", "fox", {false}, {false, true}},
      {"an unknown skin", "wizard", std::nullopt, {false}, {false, false}},
  };
  fixture.addPack("ant", PetPackStoreFixture::manifest("ant", "Ant"));
  fixture.addPack("fox", PetPackStoreFixture::manifest("fox", "Fox"));
  PetSettingsModel& pets = open();
  for (const Case& entry : cases) {
    // All cases share one set of defaults, so a case without a skin has to remove the value left
    // by the one before.
    if (entry.storedSkin) {
      ASSERT_TRUE(fixture.defaults.set("pet.skin", *entry.storedSkin).hasValue());
    } else {
      ASSERT_TRUE(fixture.defaults.remove("pet.skin").hasValue());
    }
    store->setActivePackId(entry.activePack);
    EXPECT_EQ(skinMarks(), entry.skins) << entry.label;
    EXPECT_EQ(packMarks(), entry.packs) << entry.label;
  }

  ASSERT_TRUE(fixture.defaults.remove("pet.skin").hasValue());
  // Selecting a pack takes the mark from the skin row, but skin() still answers "knight", the
  // default, although nothing is stored.
  pets.selectPack(QStringLiteral("ant"));
  EXPECT_EQ(packMarks(), (std::vector<bool>{true, false}));
  EXPECT_EQ(pets.skin(), QStringLiteral("knight"));
  // Choosing a skin does two things: it stores the skin and removes the active pack id. Without
  // the second the pack would stay marked.
  pets.chooseSkin(QStringLiteral("knight"));
  EXPECT_EQ(fixture.defaults.string("pet.skin").valueOr(""), "knight");
  EXPECT_FALSE(fixture.defaults.string(PetPackStore::activeIdKey).hasValue());
  EXPECT_EQ(skinMarks(), (std::vector<bool>{true}));
  EXPECT_EQ(packMarks(), (std::vector<bool>{false, false}));
}

TEST_F(PetSettingsModelTests, APackPreviewsItsIdleFrameFromTheFolderOfItsSheet) {
  struct Case {
    const char* folder;
    std::optional<nlohmann::json> moodFrames;
    int index;
  };
  // A missing map, a map without "idle" and a negative index all fall back to frame 0; only
  // "second" names a usable frame, 2.
  const std::vector<Case> cases = {
      {"no-map", std::nullopt, 0},
      {"no-idle", nlohmann::json{{"sleep", 5}}, 0},
      {"negative", nlohmann::json{{"idle", -3}}, 0},
      {"second", nlohmann::json{{"idle", 2}, {"talk", 1}}, 2},
  };
  for (const Case& entry : cases) {
    // The manifest id differs from the folder name, "id-second" against "second", so a preview
    // address built from the id would fail below.
    auto manifest = PetPackStoreFixture::manifest(std::string("id-") + entry.folder, entry.folder);
    if (entry.moodFrames) {
      manifest["moodFrames"] = *entry.moodFrames;
    }
    fixture.addPack(entry.folder, manifest);
  }
  PetSettingsModel& pets = open();
  PetPackFrameImageProvider provider(*store, fixture.frames);
  for (const PetPackRow& pack : pets.packs()) {
    // Rows are matched to cases by display name, which was set to the folder name, so the test
    // does not depend on the list's order.
    const auto found = std::find_if(cases.begin(), cases.end(), [&](const Case& entry) {
      return pack.displayName == QString::fromLatin1(entry.folder);
    });
    ASSERT_NE(found, cases.end());
    const QString source = pack.preview;
    EXPECT_EQ(source, QStringLiteral("image://petpack/%1/%2")
                          .arg(QString::fromLatin1(found->folder))
                          .arg(found->index));
    const QImage frame =
        provider.requestImage(source.mid(QStringLiteral("image://petpack/").size()), nullptr, {});
    ASSERT_FALSE(frame.isNull()) << found->folder;
    EXPECT_EQ(testing::centreColour(frame), testing::cellColour(found->index)) << found->folder;
  }

  // Only listed packs are served; a sheet gone since the listing gives no frame.
  EXPECT_TRUE(provider.requestImage("elsewhere/0", nullptr, {}).isNull());
  // The percent-encoded slash would decode to "../no-map". Although no-map is a listed pack, it
  // must not be reachable by a path that leads out and back in.
  EXPECT_TRUE(provider.requestImage("..%2Fno-map/0", nullptr, {}).isNull());
  EXPECT_TRUE(provider.requestImage("second/x", nullptr, {}).isNull());
  fs::remove(fixture.root + "/second/sheet.png");
  fs::remove_all(fixture.root + "/second/frames");
  // Frame 2 of this pack was already served above, so the frame store has to forget it as well;
  // with only the files gone, the earlier frame could still be the answer.
  fixture.frames.forget("second", fixture.root + "/second");
  EXPECT_TRUE(provider.requestImage("second/2", nullptr, {}).isNull());
}

TEST_F(PetSettingsModelTests, FailuresShowAsFailuresInBothLanguages) {
  for (const char* language : {"en", "zh-Hans"}) {
    ASSERT_TRUE(UserDefaults::standard().set("app.language", language).hasValue());
    // The cases are built inside the loop because their texts are looked up in the language just
    // set. The English "Failed" must count as a failure in Chinese too, while lower-case "failed"
    // does not, so the comparison respects case.
    const struct {
      QString text;
      bool failure;
    } cases[] = {
        {QStringLiteral("Failed to read"), true},
        {localizedText("settings.pet_fail_prefix") + QStringLiteral("x"), true},
        {format("settings.pet_import_fail", "x"), true},
        {format("settings.pet_remove_failed", "x"), true},
        {format("settings.pet_imported", "Fox"), false},
        {localizedText("settings.pet_import_cancelled"), false},
        {QStringLiteral("failed"), false},
    };
    for (const auto& entry : cases) {
      EXPECT_EQ(PetSettingsModel::isFailureText(entry.text), entry.failure)
          << language << ": " << entry.text.toStdString();
    }
  }
}

TEST_F(PetSettingsModelTests, AnImportAsksInDownloadsAndInstallsSelectsAndNamesThePack) {
  PetSettingsModel& pets = open();
  importChosen(zipOf("fox", "Fox"));
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].title, localizedText("settings.import_pet_panel"));
  EXPECT_EQ(requests[0].startFolder, QString::fromStdString(fixture.home / "Downloads"));
  EXPECT_EQ(requests[0].nameFilters,
            (QStringList{localizedText("settings.import_pet_filter_zip"),
                         localizedText("settings.import_pet_filter_all")}));
  EXPECT_EQ(pets.hint(), format("settings.pet_imported", "Fox"));
  EXPECT_FALSE(pets.hintIsFailure());
  // The new pack is selected by the import itself, with no selectPack() call, and this takes the
  // mark from the skin.
  EXPECT_EQ(packMarks(), (std::vector<bool>{true}));
  EXPECT_EQ(skinMarks(), (std::vector<bool>{false}));

  // A second archive of the same id is refused with the store's reason.
  importChosen(zipOf("fox", "Fox again"));
  EXPECT_EQ(pets.hint(), format("settings.pet_import_fail", L10n::string("pet.error.pack_exists")));
  EXPECT_TRUE(pets.hintIsFailure());
}

TEST_F(PetSettingsModelTests, ACancelledPanelChangesNothingAndALanguageChangeEmptiesTheLine) {
  // A limit of 64 bytes is below the size of even this small archive, so the import ends in a
  // refusal and leaves a line whose survival can be checked next.
  PetSettingsModel& pets = open({.archiveBytes = 64});
  importChosen(zipOf("fox", "Fox"));
  const QString refused =
      format("settings.pet_import_fail", L10n::string("pet.error.archive_too_large"));
  EXPECT_EQ(pets.hint(), refused);
  EXPECT_TRUE(store->packs().empty());

  chosen.clear();
  QSignalSpy importing(&pets, &PetSettingsModel::importingChanged);
  pets.importPetPack();
  EXPECT_EQ(requests.size(), 2U);
  // The panel was asked a second time, yet the model never entered the importing state, so the
  // earlier refusal stays on show.
  EXPECT_EQ(importing.count(), 0);
  EXPECT_FALSE(pets.importing());
  EXPECT_EQ(pets.hint(), refused);

  pets.languageChanged();
  EXPECT_TRUE(pets.hint().isEmpty());
}

TEST_F(PetSettingsModelTests, LeavingTheSectionWhileUnpackingCancelsTheImport) {
  PetSettingsModel& pets = open();
  const std::string archive = zipOf("fox", "Fox");
  // The worker cannot start before the section has gone.
  QThreadPool& pool = *QThreadPool::globalInstance();
  const int threads = pool.maxThreadCount();
  // With one thread, held by the gate task, the import's work waits in the queue. The future is
  // shared because the pool takes a copyable function and a plain future cannot be copied.
  pool.setMaxThreadCount(1);
  std::promise<void> release;
  pool.start([gate = release.get_future().share()] { gate.wait(); });

  chosen = QString::fromStdString(archive);
  QSignalSpy ended(&pets, &PetSettingsModel::importingChanged);
  pets.importPetPack();
  ASSERT_TRUE(pets.importing());
  // The order matters: the section goes first and the gate opens afterwards, so the worker meets
  // the cancellation before it has unpacked anything.
  pets.disappeared();
  release.set_value();
  ASSERT_TRUE(ended.wait(10000));
  // The pool is shared by the whole process, so its thread count is put back for later tests.
  pool.setMaxThreadCount(threads);

  EXPECT_FALSE(pets.importing());
  EXPECT_EQ(pets.hint(), localizedText("settings.pet_import_cancelled"));
  EXPECT_TRUE(store->packs().empty());
  // The store's list could be empty while files remain, so the folder is checked on disk too.
  EXPECT_FALSE(fs::exists(fixture.root + "/fox"));
}

TEST_F(PetSettingsModelTests, RemovalAsksFirstAndReportsItsOutcome) {
  fixture.addPack("ant", PetPackStoreFixture::manifest("ant", "Ant"));
  fixture.addPack("fox", PetPackStoreFixture::manifest("fox", "Fox"));
  PetSettingsModel& pets = open();
  pets.selectPack(QStringLiteral("fox"));

  pets.askRemoval(QStringLiteral("fox"));
  ASSERT_TRUE(pets.hasPendingRemoval());
  EXPECT_EQ(pets.pendingRemovalTitle(), format("settings.pet_remove_title", "Fox"));
  pets.cancelRemoval();
  EXPECT_FALSE(pets.hasPendingRemoval());
  EXPECT_EQ(store->packs().size(), 2U);
  EXPECT_TRUE(pets.hint().isEmpty());

  // Removing the pack in use: none is active, and the built-in pet is marked again.
  pets.askRemoval(QStringLiteral("fox"));
  pets.removePendingPetPack();
  EXPECT_FALSE(pets.hasPendingRemoval());
  EXPECT_EQ(pets.hint(), format("settings.pet_removed", "Fox"));
  // Only ant is left, hence one entry, and it is not activated in place of the removed fox.
  EXPECT_EQ(packMarks(), (std::vector<bool>{false}));
  EXPECT_EQ(skinMarks(), (std::vector<bool>{true}));

  // A folder that went away in the meantime: the failure is reported, the question is gone.
  pets.askRemoval(QStringLiteral("ant"));
  fs::remove_all(fixture.root + "/ant");
  pets.removePendingPetPack();
  EXPECT_FALSE(pets.hasPendingRemoval());
  // The reason that follows depends on the failed removal, so only the fixed start is compared:
  // the text is formatted with an empty argument and trimmed.
  EXPECT_TRUE(pets.hint().startsWith(format("settings.pet_remove_failed", "").trimmed()));
  EXPECT_TRUE(pets.hintIsFailure());

  // Nothing pending: nothing happens.
  const QString before = pets.hint();
  pets.removePendingPetPack();
  EXPECT_EQ(pets.hint(), before);
}

}  // namespace
}  // namespace corvane
