/*
 * Runs the archive's storage against real files: private saves, the size limits on reading and
 * writing, the order in which an oversized archive is trimmed, and saves that must fail without
 * harming the old file. The fixture gives each test a temporary root, and its `load` and `save`
 * make a new storage object per call, so a loaded archive can only have come from the file.
 * Padding helpers bring archives to a chosen size. The tests that need fanotify or a mounted
 * volume skip themselves where these cannot be set up.
 */
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/fanotify.h>
#include <sys/stat.h>

#include <MonitorKit/History/MonitorHistoryStorage.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/TemporaryVolume.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "HistoryFixtures.hpp"

namespace corvane {
namespace {

using testing::TemporaryDirectory;
using Limit = MonitorHistoryStorage;

// Includes the set-id and sticky bits. A path that cannot be examined gives 0, which fails a
// comparison with 0600 or 0700 instead of passing unnoticed.
mode_t modeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A frame whose one process row carries a name of `bytes` letters, to give a record its weight.
MonitorHistoryFrame heavyFrame(double seconds, std::size_t bytes) {
  MonitorHistoryFrame built = testing::frame(seconds, 0.5);
  built.topCPU = {testing::process(1, std::string(bytes, 'x'))};
  return built;
}

// The weight sits in the event's single frame, so dropping the event frees about `bytes` bytes of
// the encoding.
MonitorHistoryEvent heavyEvent(double seconds, std::size_t bytes) {
  MonitorHistoryEvent built = testing::event(seconds);
  built.frames = {heavyFrame(seconds, bytes)};
  return built;
}

MonitorActionRecord heavyAction(double seconds, std::size_t bytes) {
  MonitorActionRecord built = testing::action(seconds);
  built.before = {heavyFrame(seconds, bytes)};
  return built;
}

// The length of the JSON text in bytes, the figure that the storage's cap applies to.
std::size_t encodedSize(const MonitorHistoryArchive& archive) {
  return archive.jsonText().value().size();
}

// The assertion keeps `error()` from being read on a success. It ends only this helper, so a
// calling test carries on after a failure here.
void expectCode(const Result<MonitorHistoryArchive>& result, std::string_view domain, int code) {
  ASSERT_FALSE(result) << "expected " << domain << " " << code;
  EXPECT_EQ(result.error().domain, domain) << result.error().message;
  EXPECT_EQ(result.error().code, code) << result.error().message;
}

class MonitorHistoryStorageTests : public ::testing::Test {
 protected:
  // The order of these three matters: members are initialised as declared, `folder` is built from
  // `root` and `file` from `folder`.
  TemporaryDirectory root;
  std::string folder = root / "data/zir.oruziru.rod";
  std::string file = MonitorHistoryStorage::fileURL(folder);

  // Waiting on the future inside the expression keeps the temporary storage object alive until its
  // result is there.
  Result<MonitorHistoryArchive> load() { return MonitorHistoryStorage(file).load().get(); }
  Result<MonitorHistoryArchive> save(MonitorHistoryArchive archive) {
    return MonitorHistoryStorage(file).save(std::move(archive)).get();
  }
  std::string content() const { return FileSystem::readFile(file).valueOr(std::string()); }
  // Gives the file a length without writing data, so tens of megabytes cost next to nothing. The
  // unwritten range reads as zero bytes, which is not JSON. Truncating on open lets a test call
  // this twice with different sizes.
  void makeSparseFile(off_t size) const {
    ASSERT_TRUE(FileSystem::createDirectories(folder));
    const UniqueFd created(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_TRUE(created);
    ASSERT_EQ(::ftruncate(created.get(), size), 0);
  }
};

TEST_F(MonitorHistoryStorageTests, TheFileLivesInTheFolderNamedByTheApplication) {
  PlatformContext context = PlatformContext::forHome(root / "home");
  context.dataHome = root / "data";
  EXPECT_EQ(MonitorHistoryStorage::defaultDirectory(context), folder);
  EXPECT_EQ(file, folder + "/monitor-history.json");
  // With no data home set, the folder falls back to the temporary directory under the same name.
  context.dataHome.clear();
  context.temporaryDirectory = root / "tmp";
  EXPECT_EQ(MonitorHistoryStorage::defaultDirectory(context), root / "tmp/zir.oruziru.rod");
}

TEST_F(MonitorHistoryStorageTests, WithoutAFileLoadGivesTheEmptyArchive) {
  const Result<MonitorHistoryArchive> loaded = load();
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(*loaded, MonitorHistoryArchive{});
  EXPECT_EQ(loaded->version, 1);
  EXPECT_EQ(loaded->retentionHours, 24);
  EXPECT_FALSE(FileSystem::exists(folder)) << "loading creates nothing";
}

TEST_F(MonitorHistoryStorageTests, SavesPrivatelyAndLoadsBackWhatItSaved) {
  MonitorHistoryArchive archive;
  archive.recent = {testing::gapFrame(0), testing::frame(5, 0.4, MemoryPressure::normal)};
  archive.events = {
      testing::event(5, MonitorHistoryEvent::Kind::manual, MonitorHistoryEvent::State::marked)};
  archive.retentionHours = 72;

  const Result<MonitorHistoryArchive> saved = save(archive);
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(*saved, archive);
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(root / "data"), 0700u) << "missing parents are private too";
  EXPECT_EQ(FileSystem::contentsOfDirectory(folder).value().size(), 1u) << "no temporary left";
  EXPECT_EQ(load().value(), archive);

  ::chmod(file.c_str(), 0644);
  // The mode was loosened to 0644 just before, so 0600 afterwards shows that a save does not take
  // over the mode of the file it replaces.
  ASSERT_TRUE(save(archive));
  EXPECT_EQ(modeOf(file), 0600u) << "every write leaves the file private";
}

TEST_F(MonitorHistoryStorageTests, WorkRunsInCallOrder) {
  MonitorHistoryArchive archive;
  archive.recent = {testing::frame(0, 0.3)};
  MonitorHistoryStorage storage(file);
  std::future<Result<MonitorHistoryArchive>> saved = storage.save(archive);
  // Asked for without waiting for the save. No file existed before, so a load that overtook the
  // save would give the empty archive and fail the comparison.
  std::future<Result<MonitorHistoryArchive>> loaded = storage.load();
  // Carries the callback's thread id back to the test. The callback holds a reference to this
  // local, so the test must wait for the value before it returns, as its last line does.
  std::promise<std::thread::id> worker;
  storage.load(
      [&](Result<MonitorHistoryArchive>) { worker.set_value(std::this_thread::get_id()); });
  EXPECT_EQ(loaded.get().value(), archive);
  EXPECT_TRUE(saved.get());
  EXPECT_NE(worker.get_future().get(), std::this_thread::get_id());
}

// Watches the opens of files in `folder` and holds each opener until it has noted the file's
// mode and size, so what a file looked like at the moment it was opened is seen exactly.
class OpenWatch {
 public:
  struct Seen {
    std::string path;
    mode_t mode = 0;
    off_t size = 0;
  };

  // Permission events need the content class, and they hold the opener until an answer is written.
  // The child flag extends the mark from the folder itself to the files directly in it. If either
  // call fails, for example for want of privilege, `reason_` says why and no thread is started.
  explicit OpenWatch(const std::string& folder)
      : group_(::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC)) {
    if (!group_ || ::fanotify_mark(group_.get(), FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD,
                                   AT_FDCWD, folder.c_str()) != 0) {
      reason_ = std::string("fanotify: ") + std::strerror(errno);
      return;
    }
    thread_ = std::thread([this] { answer(); });
  }
  // Destroying a joinable thread would end the process, so a test that leaves before calling
  // `seen` still needs this join. After `seen` the thread is no longer joinable and nothing is
  // left to do.
  ~OpenWatch() {
    stop_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
  }

  [[nodiscard]] const std::string& reason() const { return reason_; }
  // Call after the work being watched has finished.
  [[nodiscard]] std::vector<Seen> seen() {
    // The list is filled without a lock, so it may be read only after the join. It is complete by
    // then: an open is noted before it is allowed, so finished work has no open still to be
    // recorded.
    stop_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
    return seen_;
  }

 private:
  // Runs on the watching thread. The poll waits 50 ms at most, so a stop request is noticed soon
  // even when no file is opened.
  void answer() {
    // Aligned because the bytes are read in place as event structures.
    alignas(fanotify_event_metadata) char buffer[4096];
    while (!stop_) {
      pollfd ready{group_.get(), POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) {
        continue;
      }
      const ssize_t length = ::read(group_.get(), buffer, sizeof buffer);
      auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
      // One read can deliver several events. Each has its own opener waiting and its own
      // descriptor to close, so none may be passed over.
      for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
        struct stat info {};
        char path[512] = {};
        ::fstat(event->fd, &info);
        // The event brings an open descriptor but no name; the link under `/proc` gives the path.
        const std::string link = "/proc/self/fd/" + std::to_string(event->fd);
        (void)::readlink(link.c_str(), path, sizeof path - 1);
        // Noted while the opener is still held, so it cannot have written through this open yet.
        // The path is terminated because the buffer starts zeroed and the link is read into all
        // but its last byte.
        seen_.push_back({path, info.st_mode & 07777, info.st_size});
        // The answer names the event by its descriptor, so the descriptor is closed only after the
        // answer is written.
        const fanotify_response allow{event->fd, FAN_ALLOW};
        (void)::write(group_.get(), &allow, sizeof allow);
        ::close(event->fd);
      }
    }
  }

  UniqueFd group_;
  std::string reason_;
  // Set by the test's thread while the watching thread reads it, hence atomic.
  std::atomic<bool> stop_ = false;
  std::vector<Seen> seen_;
  std::thread thread_;
};

TEST_F(MonitorHistoryStorageTests, TheTemporaryFileIsPrivateBeforeItsFirstByte) {
  ASSERT_TRUE(FileSystem::createDirectories(folder));
  // With the mask cleared, a mode of 0600 can come only from the save asking for it. The mask
  // belongs to the whole process, so it is put back on the skip path and before the first
  // assertion that could leave the test.
  const mode_t previousMask = ::umask(0);
  OpenWatch watch(folder);
  if (!watch.reason().empty()) {
    ::umask(previousMask);
    GTEST_SKIP() << watch.reason();
  }
  const Result<MonitorHistoryArchive> saved = save(MonitorHistoryArchive{});
  ::umask(previousMask);
  ASSERT_TRUE(saved) << saved.error().message;

  const std::vector<OpenWatch::Seen> seen = watch.seen();
  // Without this, a watch that saw nothing would pass the loop below unchecked.
  ASSERT_FALSE(seen.empty());
  for (const OpenWatch::Seen& open : seen) {
    // Also shows that the save opens only its hidden temporary file in this folder, not the final
    // file by its name.
    EXPECT_NE(open.path.find("/.monitor-history.json."), std::string::npos) << open.path;
    EXPECT_EQ(open.mode, 0600u) << open.path;
    EXPECT_EQ(open.size, 0) << open.path;
  }
}

TEST_F(MonitorHistoryStorageTests, FilesOfThirtyTwoMillionBytesAreRefusedUnread) {
  makeSparseFile(32'000'000);
  expectCode(load(), PlatformError::fileDomain, PlatformError::fileReadCorruptFile);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 32'000'000) << "left as it was";

  // One byte below the limit. The error's domain tells the stages apart: the file domain for a
  // refusal by size, `json` for content that reached the parser.
  makeSparseFile(31'999'999);
  const Result<MonitorHistoryArchive> read = load();
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().domain, "json") << "read and found not to be JSON";
}

TEST_F(MonitorHistoryStorageTests, OnlyVersionOneAndTheThreeRetentionPeriodsAreAccepted) {
  struct Case {
    int version;
    int retentionHours;
    bool accepted;
  };
  for (const Case item :
       {Case{1, 6, true}, Case{1, 24, true}, Case{1, 72, true}, Case{2, 24, false},
        Case{0, 24, false}, Case{1, 12, false}, Case{1, 0, false}}) {
    MonitorHistoryArchive archive;
    archive.version = item.version;
    archive.retentionHours = item.retentionHours;
    ASSERT_TRUE(FileSystem::createDirectories(folder));
    // Written directly and not through the storage's save, so that the load alone has to judge the
    // version and the retention period.
    ASSERT_TRUE(FileSystem::writeAtomically(file, archive.jsonText().value()));
    const Result<MonitorHistoryArchive> loaded = load();
    if (item.accepted) {
      EXPECT_EQ(loaded.value(), archive) << item.retentionHours;
    } else {
      expectCode(loaded, PlatformError::fileDomain, PlatformError::fileReadCorruptFile);
    }
  }
}

TEST_F(MonitorHistoryStorageTests, AnUnreadableFileIsReportedAndLeftAlone) {
  ASSERT_TRUE(FileSystem::createDirectories(folder));
  // The outer object is never closed, as in a file that was cut short.
  const std::string damaged = R"({"version":1,"recent":[{"time":1}],"minuteSamples":[],)";
  ASSERT_TRUE(FileSystem::writeAtomically(file, damaged));
  const Result<MonitorHistoryArchive> loaded = load();
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().domain, "json");
  EXPECT_EQ(content(), damaged);

  ASSERT_EQ(::unlink(file.c_str()), 0);
  // A plain blocking open of a FIFO for reading waits for a writer, so a storage that opened it
  // that way would hang this test.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_FALSE(load()) << "a FIFO is refused without waiting for a writer";
}

TEST_F(MonitorHistoryStorageTests, AnEncodingOfExactlySixteenMillionBytesIsWrittenWhole) {
  MonitorHistoryArchive archive;
  archive.events = {testing::event(0), testing::event(10)};
  archive.recent = {heavyFrame(20, 0)};
  // The size is measured while the name is still empty, and each `x` then adds one byte. If the
  // rest took 1,000 bytes, the name would get 15,999,000 letters. The two events are there so that
  // one can be dropped in the second half.
  archive.recent[0].topCPU[0].name.assign(Limit::largestEncoding - encodedSize(archive), 'x');
  ASSERT_EQ(encodedSize(archive), 16'000'000u);

  const Result<MonitorHistoryArchive> saved = save(archive);
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(*saved, archive);
  EXPECT_EQ(content().size(), 16'000'000u);

  archive.recent[0].topCPU[0].name += 'x';
  const Result<MonitorHistoryArchive> trimmed = save(archive);
  ASSERT_TRUE(trimmed) << trimmed.error().message;
  ASSERT_EQ(trimmed->events.size(), 1u) << "one byte more starts trimming";
  EXPECT_EQ(trimmed->events[0].id, archive.events[1].id);
  EXPECT_EQ(load().value(), *trimmed) << "the file holds exactly the returned archive";
}

TEST_F(MonitorHistoryStorageTests, TrimmingTakesOldestEventsThenActionsThenMinuteSamples) {
  MonitorHistoryArchive heavyEvents;
  for (int index = 0; index < 5; ++index) {
    // Five events of 3.5 MB make 17.5 MB, over the cap of 16 MB. Dropping the oldest leaves 14 MB,
    // so trimming stops before it reaches the actions.
    heavyEvents.events.push_back(heavyEvent(index, 3'500'000));
  }
  heavyEvents.actions = {heavyAction(0, 10), heavyAction(1, 10)};
  const Result<MonitorHistoryArchive> fewerEvents = save(heavyEvents);
  ASSERT_TRUE(fewerEvents) << fewerEvents.error().message;
  ASSERT_EQ(fewerEvents->events.size(), 4u);
  EXPECT_EQ(fewerEvents->events[0].id, heavyEvents.events[1].id);
  EXPECT_EQ(fewerEvents->actions, heavyEvents.actions);

  MonitorHistoryArchive heavyActions;
  heavyActions.events = {testing::event(0), testing::event(1), testing::event(2)};
  // 18 MB of actions stay too large however many of the tiny events go. Trimming therefore moves
  // on and drops the oldest action, which leaves about 12.2 MB with the minute samples, so those
  // are not reached.
  heavyActions.actions = {heavyAction(0, 6'000'000), heavyAction(1, 6'000'000),
                          heavyAction(2, 6'000'000)};
  heavyActions.minuteSamples = {heavyFrame(0, 100'000), heavyFrame(60, 100'000)};
  const Result<MonitorHistoryArchive> fewerActions = save(heavyActions);
  ASSERT_TRUE(fewerActions) << fewerActions.error().message;
  ASSERT_EQ(fewerActions->events.size(), 1u) << "events go first, down to one";
  EXPECT_EQ(fewerActions->events[0].id, heavyActions.events[2].id);
  ASSERT_EQ(fewerActions->actions.size(), 2u);
  EXPECT_EQ(fewerActions->actions[0].id, heavyActions.actions[1].id);
  EXPECT_EQ(fewerActions->minuteSamples, heavyActions.minuteSamples) << "untouched";
  EXPECT_EQ(load().value(), *fewerActions);
}

TEST_F(MonitorHistoryStorageTests, MinuteSamplesGoSixtyAtATimeButNeverBelowSixty) {
  struct Case {
    int samples;
    std::size_t bytesEach;
  };
  // 100 heavy samples lose 40 in one pass; 150 heavier ones lose 60 and then 30 more.
  for (const Case item : {Case{100, 170'000}, Case{150, 180'000}}) {
    MonitorHistoryArchive archive;
    // A single event and a single action are already the least that trimming keeps, so only the
    // minute samples can give way.
    archive.events = {testing::event(0)};
    archive.actions = {testing::action(0)};
    for (int index = 0; index < item.samples; ++index) {
      archive.minuteSamples.push_back(heavyFrame(60 * index, item.bytesEach));
    }
    // The first case starts at 17 MB and ends at 10.2 MB. The second starts at 27 MB, still has
    // 16.2 MB after losing 60 samples, and needs the second pass to reach 10.8 MB.
    const Result<MonitorHistoryArchive> saved = save(archive);
    ASSERT_TRUE(saved) << saved.error().message;
    ASSERT_EQ(saved->minuteSamples.size(), 60u) << item.samples;
    // The oldest samples go first: the first one kept was at index 40 of 100, or 90 of 150.
    EXPECT_EQ(saved->minuteSamples.front(), archive.minuteSamples[item.samples - 60]);
    EXPECT_EQ(saved->events, archive.events);
    EXPECT_EQ(saved->actions, archive.actions);
  }
}

TEST_F(MonitorHistoryStorageTests, AnArchiveThatCannotBeTrimmedUnderTheCapIsNotWritten) {
  MonitorHistoryArchive previous;
  previous.recent = {testing::frame(0, 0.2)};
  ASSERT_TRUE(save(previous));
  const std::string before = content();

  MonitorHistoryArchive archive;
  // One event, one action and sixty minute samples leave trimming nothing to take, and the heavy
  // frame sits in `recent`, which is not trimmed.
  archive.events = {testing::event(0)};
  archive.actions = {testing::action(0)};
  for (int index = 0; index < 60; ++index) {
    archive.minuteSamples.push_back(testing::frame(60 * index, 0.1));
  }
  archive.recent = {heavyFrame(10, Limit::largestEncoding)};
  // This is the storage's own cap and not a full disk, which the last test sees as `ENOSPC` in the
  // POSIX domain.
  expectCode(save(archive), PlatformError::fileDomain, PlatformError::fileWriteOutOfSpace);
  EXPECT_EQ(content(), before);
}

TEST_F(MonitorHistoryStorageTests, AFolderTheUserMayNotWriteFailsTheSave) {
  const TemporaryDirectory shared = TemporaryDirectory::forUnprivilegedUser();
  // The folder is what matters here: a save creates its temporary file in it, which needs write
  // permission on the folder whatever the mode of the old file.
  const std::string locked = shared.makeFolder("locked", 0555);
  const std::string lockedFile = MonitorHistoryStorage::fileURL(locked);
  ASSERT_TRUE(FileSystem::writeAtomically(lockedFile, "old", 0644));

  // Mode bits do not stop a superuser, so the save has to run as an ordinary user. The lambda
  // describes a failure in text instead of using test assertions.
  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    MonitorHistoryArchive archive;
    archive.recent = {testing::frame(0, 0.1)};
    const Result<MonitorHistoryArchive> saved =
        MonitorHistoryStorage(lockedFile).save(archive).get();
    if (saved) {
      return "the save succeeded";
    }
    if (saved.error().domain != PlatformError::posixDomain || saved.error().code != EACCES) {
      return "unexpected error: " + saved.error().message;
    }
    return {};
  }));
  EXPECT_EQ(FileSystem::readFile(lockedFile).value(), "old");
}

TEST_F(MonitorHistoryStorageTests, AFullVolumeFailsTheSaveAndKeepsTheOldFile) {
  const testing::TemporaryVolume volume;
  if (!volume.isMounted()) {
    GTEST_SKIP() << volume.reason();
  }
  const std::string smallFile = MonitorHistoryStorage::fileURL(volume / "history");
  MonitorHistoryStorage storage(smallFile);
  MonitorHistoryArchive previous;
  previous.recent = {testing::frame(0, 0.2)};
  ASSERT_TRUE(storage.save(previous).get());

  MonitorHistoryArchive larger;
  // Two million letters in one row, meant to be more than the small volume can take.
  larger.recent = {heavyFrame(5, 2'000'000)};
  const Result<MonitorHistoryArchive> saved = storage.save(larger).get();
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().domain, PlatformError::posixDomain);
  EXPECT_EQ(saved.error().code, ENOSPC) << saved.error().message;
  // The failed save must not have touched the earlier archive, so it still loads in full through
  // the same storage object.
  EXPECT_EQ(storage.load().get().value(), previous);
  EXPECT_EQ(FileSystem::contentsOfDirectory(volume / "history").value().size(), 1u)
      << "the temporary file is gone";
}

}  // namespace
}  // namespace corvane
