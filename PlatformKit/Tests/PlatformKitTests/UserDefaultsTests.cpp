/*
 * Covers a settings store that keeps typed values in one JSON file and announces changes through a
 * notification center. The usual pattern is to write through one instance and then open a second
 * on the same path, so that the checks see what reached the disk and not what the first holds in
 * memory. Other tests plant damaged or unreadable files and follow how they are moved aside. Where
 * permissions matter, the body runs in an unprivileged child process, because root is not held
 * back by mode bits.
 */
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;
using LookupError = UserDefaults::LookupError;

class UserDefaultsTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  NotificationCenter notifications;
  // Built from root, so it has to stay declared after it.
  std::string file = root / "config/Corvane/defaults.json";
};

TEST_F(UserDefaultsTests, EveryKindRoundTripsThroughTheFile) {
  // JSON has no type for raw bytes, so the file marks them with tagged objects. A user's
  // dictionary that happens to use the key "$data" must not come back as bytes, neither with a
  // second key beside it nor, as in "escaped" below, with that key alone.
  const PropertyValue::Dictionary nested = {
      {"$data", PropertyValue("a dictionary that looks like a tag")}, {"count", PropertyValue(3)}};
  // Includes zero and bytes that cannot be stored directly as UTF-8 text.
  const PropertyValue::Data bytes = {0, 1, 2, 254, 255};
  {
    UserDefaults defaults(file, notifications);
    ASSERT_TRUE(defaults.set("ai.enabled", true).hasValue());
    ASSERT_TRUE(defaults.set("ai.keepRecentTurns", 12).hasValue());
    ASSERT_TRUE(defaults.set("pet.drag.x", 2.0).hasValue());
    ASSERT_TRUE(defaults.set("app.language", "zh-Hans").hasValue());
    ASSERT_TRUE(defaults.set("list", std::vector<std::string>{"a", "b"}).hasValue());
    ASSERT_TRUE(defaults.set("ai.cloudProfiles", bytes).hasValue());
    ASSERT_TRUE(defaults.set("nested", PropertyValue::Dictionary{{"inner", nested}}).hasValue());
    ASSERT_TRUE(defaults.set("tagged", nested).hasValue());
    ASSERT_TRUE(defaults.set("escaped", PropertyValue::Dictionary{{"$data", PropertyValue("text")}})
                    .hasValue());
  }
  // A second instance on the same path, so the values below have gone through encoding and
  // decoding.
  const UserDefaults reloaded(file, notifications);
  EXPECT_FALSE(reloaded.loadError().has_value());
  EXPECT_EQ(reloaded.boolean("ai.enabled").value(), true);
  EXPECT_EQ(reloaded.integer("ai.keepRecentTurns").value(), 12);
  EXPECT_EQ(reloaded.real("pet.drag.x").value(), 2.0);
  // A whole number may be read as a real. The reverse is refused when there is a fraction, as the
  // next test shows with 1.5.
  EXPECT_EQ(reloaded.real("ai.keepRecentTurns").value(), 12.0);
  EXPECT_EQ(reloaded.string("app.language").value(), "zh-Hans");
  EXPECT_EQ(reloaded.stringList("list").value(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(reloaded.data("ai.cloudProfiles").value(), bytes);
  EXPECT_EQ(*reloaded.dictionary("nested").value().at("inner").dictionary(), nested);
  EXPECT_EQ(reloaded.dictionary("tagged").value(), nested);
  EXPECT_EQ(reloaded.dictionary("escaped").value().at("$data"), PropertyValue("text"));
}

TEST_F(UserDefaultsTests, AValueOfAnotherKindIsNotAMissingValue) {
  UserDefaults defaults(file, notifications);
  ASSERT_TRUE(defaults.set("monitor.history.enabled", "yes").hasValue());
  ASSERT_TRUE(defaults.set("pet.drag.x", 1.5).hasValue());

  // The text "yes" is not converted to a boolean. The separate error lets a caller tell a wrongly
  // typed setting from one that was not written.
  EXPECT_EQ(defaults.boolean("monitor.history.enabled").error(), LookupError::wrongType);
  EXPECT_EQ(defaults.boolean("never.written").error(), LookupError::missing);
  EXPECT_EQ(defaults.integer("pet.drag.x").error(), LookupError::wrongType);
  EXPECT_EQ(defaults.stringList("monitor.history.enabled").error(), LookupError::wrongType);

  ASSERT_TRUE(defaults.remove("monitor.history.enabled").hasValue());
  EXPECT_EQ(defaults.string("monitor.history.enabled").error(), LookupError::missing);
  EXPECT_FALSE(defaults.object("monitor.history.enabled").has_value());
}

TEST_F(UserDefaultsTests, ACorruptFileIsSetAsideAndTheDefaultsStartEmpty) {
  root.writeFile("config/Corvane/defaults.json", "{ not json");
  UserDefaults defaults(file, notifications);
  ASSERT_TRUE(defaults.loadError().has_value());
  EXPECT_EQ(defaults.setAsidePath(), file + ".corrupt");
  EXPECT_EQ(defaults.string("anything").error(), LookupError::missing);
  // The damaged content is preserved byte for byte, so it can still be recovered by hand.
  EXPECT_EQ(FileSystem::readFile(file + ".corrupt").value(), "{ not json");

  // The damaged file has been moved away, so this write creates a fresh one at the original path.
  ASSERT_TRUE(defaults.set("app.appearance", "dark").hasValue());
  const UserDefaults reloaded(file, notifications);
  EXPECT_EQ(reloaded.string("app.appearance").value(), "dark");
  EXPECT_FALSE(reloaded.setAsidePath().has_value()) << "a good file is not set aside";
}

// Every reset keeps its own file: an earlier one, whatever its name's number, is never replaced.
TEST_F(UserDefaultsTests, EachUnreadableFileGetsANameOfItsOwn) {
  root.writeFile("config/Corvane/defaults.json.corrupt", "first");
  root.writeFile("config/Corvane/defaults.json.corrupt-3", "third");
  // With ".corrupt" and ".corrupt-3" taken, the first free name is ".corrupt-2". The next round
  // skips 2 and 3 and gets 4, and the last gets 5.
  const struct {
    const char* content;
    const char* keptAs;
  } cases[] = {
      {"[1, 2]", ".corrupt-2"},  // JSON, but not an object of settings
      {"", ".corrupt-4"},
      {"{\"app.language\": \"en\"", ".corrupt-5"},
  };
  for (const auto& c : cases) {
    root.writeFile("config/Corvane/defaults.json", c.content);
    const UserDefaults defaults(file, notifications);
    EXPECT_EQ(defaults.setAsidePath(), file + c.keptAs) << c.content;
    EXPECT_EQ(FileSystem::readFile(file + c.keptAs).valueOr("?"), c.content);
    // The file is moved, not copied, so nothing remains at the original path.
    EXPECT_FALSE(std::filesystem::exists(file)) << c.content;
  }
  EXPECT_EQ(FileSystem::readFile(file + ".corrupt").value(), "first");
  EXPECT_EQ(FileSystem::readFile(file + ".corrupt-3").value(), "third");
}

// A file the user may not read is set aside like a corrupt one; one that cannot be moved stays,
// and no write replaces it.
TEST_F(UserDefaultsTests, AnUnreadableFileIsKeptWhereverItCannotBeMoved) {
  const TemporaryDirectory shared = TemporaryDirectory::forUnprivilegedUser();
  // The body returns a text naming the step that failed, with "fixture" for a setup problem and
  // not a fault in the store.
  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    const std::string folder = shared / "config";
    if (!FileSystem::createDirectories(folder)) {
      return "fixture";
    }
    const std::string unreadable = folder + "/defaults.json";
    // Mode 0 stops the file from being read but not from being renamed, since renaming needs write
    // permission on the folder alone.
    if (!FileSystem::writeAtomically(unreadable, "{}") || ::chmod(unreadable.c_str(), 0) != 0) {
      return "fixture";
    }
    NotificationCenter center;
    const UserDefaults movable(unreadable, center);
    if (!movable.loadError() || movable.setAsidePath() != unreadable + ".corrupt") {
      return "an unreadable file was not set aside";
    }

    const std::string locked = shared / "locked";
    // The opposite case: the file can be read but is damaged, and the folder forbids renames and
    // new entries. The permissions are taken away last because the fixture has to write its own
    // file first.
    if (!FileSystem::createDirectories(locked) ||
        !FileSystem::writeAtomically(locked + "/defaults.json", "{ not json") ||
        ::chmod(locked.c_str(), 0555) != 0) {
      return "fixture";
    }
    UserDefaults kept(locked + "/defaults.json", center);
    if (!kept.loadError() || kept.setAsidePath()) {
      return "a file that cannot be moved was reported as moved";
    }
    // The write must report failure, yet the value is available from memory afterwards, so the
    // running program keeps the user's choice.
    if (kept.set("app.language", "en")) {
      return "a write replaced the unreadable file";
    }
    if (kept.string("app.language").valueOr("") != "en") {
      return "the value is not in force";
    }
    return FileSystem::readFile(locked + "/defaults.json").valueOr("") == "{ not json"
               ? ""
               : "the unreadable file changed";
  }));
}

// Files that could stop start-up: a FIFO blocks a plain read, deep nesting exhausts the stack of
// a recursive decoder, and a date far out of range overflows the clock.
TEST_F(UserDefaultsTests, HostileFilesNeitherHangNorCrashStartUp) {
  // mkfifo does not create parent folders.
  ASSERT_TRUE(FileSystem::createDirectories(root / "config/Corvane"));
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer, and none exists here, so a plain open
  // would hang the test.
  EXPECT_TRUE(UserDefaults(file, notifications).loadError().has_value());
  // Frees the plain ".corrupt" name before the next damaged file is planted.
  std::filesystem::remove(file + ".corrupt");

  // The brackets are balanced and the text is valid JSON, so it is the depth of 100,000 levels
  // that has to be refused, not the syntax.
  root.writeFile("config/Corvane/defaults.json",
                 "{\"deep\": " + std::string(100'000, '[') + std::string(100'000, ']') + "}");
  EXPECT_TRUE(UserDefaults(file, notifications).loadError().has_value());

  // A date that cannot be represented costs just its own entry. The file still loads without an
  // error, and the entries beside it survive.
  root.writeFile("config/Corvane/defaults.json",
                 R"({"far": {"$date": 1e300}, "near": {"$date": 86400}, "kept": 1})");
  UserDefaults dated(file, notifications);
  EXPECT_FALSE(dated.loadError().has_value());
  EXPECT_FALSE(dated.object("far").has_value());
  EXPECT_TRUE(dated.object("near").has_value());
  EXPECT_EQ(dated.integer("kept").value(), 1);
}

TEST_F(UserDefaultsTests, EveryWritePostsTheChangedKey) {
  UserDefaults defaults(file, notifications);
  std::vector<std::string> changedKeys;
  // The observer calls back into the store while the notification is being posted, so the change
  // must already be in force by then and the read must not wait for the write to finish. The third
  // notification is the removal, when the key is rightly gone.
  const Connection observer = notifications.addObserver(
      std::string(UserDefaults::didChangeNotification), [&](const Notification& note) {
        changedKeys.push_back(
            note.value<std::string>(std::string(UserDefaults::changedKeyUserInfoKey)).value());
        // Observers may read the new state at once.
        EXPECT_TRUE(defaults.object("app.language").has_value() || changedKeys.size() == 3);
      });
  ASSERT_TRUE(defaults.set("app.language", "en").hasValue());
  // Writing the same value again still counts as a write and is announced, which is why the
  // expected list has three entries.
  ASSERT_TRUE(defaults.set("app.language", "en").hasValue());
  ASSERT_TRUE(defaults.remove("app.language").hasValue());
  ASSERT_TRUE(defaults.remove("app.language").hasValue());  // nothing to remove: no change
  EXPECT_EQ(changedKeys,
            (std::vector<std::string>{"app.language", "app.language", "app.language"}));
}

TEST_F(UserDefaultsTests, WritesReplaceTheFileWholeAndRefuseNonFiniteNumbers) {
  UserDefaults defaults(file, notifications);
  ASSERT_TRUE(defaults.set("a", 1).hasValue());
  // JSON cannot express NaN. The value is refused outright and does not come into force, unlike
  // one whose write to disk fails.
  EXPECT_FALSE(defaults.set("bad", std::numeric_limits<double>::quiet_NaN()).hasValue());
  EXPECT_FALSE(defaults.object("bad").has_value());
  int entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(root / "config/Corvane")) {
    ++entries;
  }
  // A single entry means that no temporary file was left beside the settings.
  EXPECT_EQ(entries, 1);
  // The refused value has not damaged what was stored before it.
  EXPECT_EQ(UserDefaults(file, notifications).integer("a").value(), 1);
}

TEST_F(UserDefaultsTests, AFailedWriteIsReportedAndTheValueStaysInForce) {
  const TemporaryDirectory shared = TemporaryDirectory::forUnprivilegedUser();
  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    const std::string folder = shared / "readonly";
    // With mode 0555 the folder exists but accepts no new file, so the first write already fails.
    if (!FileSystem::createDirectories(folder, 0555)) {
      return "fixture";
    }
    NotificationCenter center;
    UserDefaults defaults(folder + "/defaults.json", center);
    if (defaults.set("app.language", "en")) {
      return "write into a read-only folder reported success";
    }
    // The failure concerns the disk alone; the value can still be read from this instance.
    return defaults.string("app.language").valueOr("") == "en" ? "" : "value lost";
  }));
}

TEST_F(UserDefaultsTests, ABatchWritesTheFileOnceWhenItsLastBatchCloses) {
  UserDefaults defaults(file, notifications);
  ASSERT_TRUE(defaults.set("kept", 1).hasValue());
  // Both values are on disk before the batch begins, so the removal below has something to take
  // out of the file.
  ASSERT_TRUE(defaults.set("dropped", 2).hasValue());
  // Opens a new instance on every call and therefore shows the state of the file, not that of
  // defaults.
  const auto written = [&] { return UserDefaults(file, notifications).object("added"); };
  std::vector<std::string> announced;
  const Connection observer = notifications.addObserver(
      std::string(UserDefaults::didChangeNotification), [&](const Notification& note) {
        announced.push_back(
            note.value<std::string>(std::string(UserDefaults::changedKeyUserInfoKey)).value());
      });
  {
    // Batches nest, and closing the inner one must not write while the outer one is open. The
    // enclosing block ends the outer batch before the file is read again.
    const UserDefaults::WriteBatch outer(defaults);
    {
      const UserDefaults::WriteBatch inner(defaults);
      ASSERT_TRUE(defaults.set("added", "first").hasValue());
      ASSERT_TRUE(defaults.remove("dropped").hasValue());
    }
    ASSERT_TRUE(defaults.set("added", "second").hasValue());
    // In force and announced at once, on disk not yet.
    EXPECT_EQ(defaults.string("added").value(), "second");
    // Notifications are neither delayed nor merged by a batch: "added" appears twice because it
    // was set twice.
    EXPECT_EQ(announced, (std::vector<std::string>{"added", "dropped", "added"}));
    // Checked after the inner batch has closed, so a write triggered by that would show up here.
    EXPECT_FALSE(written().has_value());
  }
  const UserDefaults reloaded(file, notifications);
  // The single write carries the final state: the second value of "added", the untouched "kept",
  // and no "dropped".
  EXPECT_EQ(reloaded.string("added").value(), "second");
  EXPECT_EQ(reloaded.integer("kept").value(), 1);
  EXPECT_FALSE(reloaded.object("dropped").has_value());
  // Outside a batch every write goes to the file again.
  ASSERT_TRUE(defaults.set("added", "third").hasValue());
  EXPECT_EQ(UserDefaults(file, notifications).string("added").value(), "third");
}

}  // namespace
}  // namespace corvane
