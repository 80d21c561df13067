/*
 * Runs PetArchiveExtractor::extract on archives built with ZipFixture, some of them patched after
 * writing into states a normal writer would not produce. An Extraction gives a scenario its own
 * scratch folder with pack.zip and a private destination beside it; expectRefused then wants the
 * right error and a destination that is empty but still there. Paths, links, limits, damaged data,
 * deadlines and cancellation are tried one by one, and a fuzz run at the end holds mutated
 * archives to the same rule about leftovers.
 */
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <PetArchiveTestSupport/PetArchiveFixtures.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PetArchiveKit/PetArchiveExtractor.hpp>
#include <TestSupport/SeededFuzzing.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryDirectory;
using testing::ZipFixture;

// Far enough ahead that a case which isn't about time should not run out of it; equal to the
// default timeout of 45 seconds.
PetArchiveExtractor::Deadline later() {
  return std::chrono::steady_clock::now() + std::chrono::seconds(45);
}

// Lists files and folders at every depth, so a parent folder created on the way counts as an item
// of its own. Sorted because directory iteration has no defined order and callers compare with a
// fixed list.
std::vector<std::string> contents(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    names.push_back(fs::relative(item.path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// `scratch` must stay declared before `destination`: members are initialized in that order, and
// the destination is made inside the scratch folder.
struct Extraction {
  TemporaryDirectory scratch;
  std::string destination = scratch.makeFolder("out", 0700);

  [[nodiscard]] std::string zip() const { return scratch / "pack.zip"; }

  // Passes an empty stop token, so a run started here can't be cancelled; the cancellation test
  // calls the extractor directly. The default deadline is computed anew for each call, not once.
  PetPackOutcome<void> run(const PetArchiveLimits& limits = {},
                           PetArchiveExtractor::Deadline deadline = later()) const {
    return PetArchiveExtractor::extract(zip(), destination, deadline, {}, limits);
  }
};

// An ASSERT in this helper leaves the helper, not the calling test. The first one has to stop here
// because error() is read next. A cancellation or platform error makes packError empty and so
// fails the comparison too.
void expectRefused(const PetPackOutcome<void>& outcome, PetPackError expected,
                   const std::string& destination, const std::string& label) {
  ASSERT_FALSE(outcome.hasValue()) << label;
  EXPECT_EQ(packError(outcome.error()), expected) << label;
  ASSERT_TRUE(fs::is_directory(destination)) << label;
  EXPECT_TRUE(contents(destination).empty()) << label;
}

// Written as literals so that a changed limit can't pass unnoticed: 104,857,600 is 100 x 1,024 x
// 1,024 and 524,288,000 is 500 x 1,024 x 1,024, while the pixel limit is a decimal 64 million.
TEST(PetArchiveExtractorTests, LimitsAndErrorTextsKeepTheirValues) {
  const PetArchiveLimits limits;
  EXPECT_EQ(limits.archiveBytes, 104'857'600U);
  EXPECT_EQ(limits.entryCount, 500U);
  EXPECT_EQ(limits.expandedBytes, 524'288'000U);
  EXPECT_EQ(limits.imagePixels, 64'000'000U);
  EXPECT_EQ(limits.timeout.count(), 45.0);
  EXPECT_EQ(limits.chunkBytes, 65'536U);
  EXPECT_EQ(localizationKey(PetPackError::corruptedArchive), "pet.error.unzip_failed");
  EXPECT_EQ(errorDescription(PetPackError::corruptedArchive),
            "ZIP archive is corrupted (CRC32 mismatch)");
  EXPECT_EQ(localizationKey(PetPackError::packExists), "pet.error.pack_exists");
  EXPECT_EQ(errorDescription(PetPackError::unzipTimedOut), "Extract timed out; import stopped");
}

// The path components count, not the place they resolve to: a/../b and a/./b would both end inside
// the folder and are refused all the same.
TEST(PetArchiveExtractorTests, EntryPathsThatCouldLeaveTheFolderAreRefusedBeforeAnyWrite) {
  for (const char* name : {"../x", "/x", "~x", "a//b", "a\\b", "C:x", "a/./b", "a/../b"}) {
    Extraction extraction;
    // A good entry first: nothing may be written before the bad one is seen.
    ZipFixture(extraction.zip()).file("ok.txt", "fine").file(name, "bad").write();
    expectRefused(extraction.run(), PetPackError::unzipFailed, extraction.destination, name);
  }
}

// Every level of an entry path costs work on the way down and in every later walk of the tree: a
// path of 1,500 levels in a few kilobytes once used up the whole import time.
TEST(PetArchiveExtractorTests, EntryPathsDeeperOrLongerThanAnyPackNeedsAreRefusedAtOnce) {
  // `levels` includes the last component: nested(16, "f.txt") is fifteen times "a/" and then the
  // file, the deepest path accepted.
  const auto nested = [](int levels, const std::string& last) {
    std::string path;
    for (int level = 1; level < levels; ++level) {
      path += "a/";
    }
    return path + last;
  };
  // Components of 200 bytes (file names stay short of the system's limit) joined to `length`.
  const auto longPath = [](std::size_t length) {
    std::string path;
    // For 1,024 bytes, five components of 201 bytes with their slash make 1,005, and 19 times 'y'
    // fill the rest. That is six levels, so the depth limit can't be what refuses the path of
    // 1,025.
    while (path.size() + 201 < length) {
      path += std::string(200, 'x') + "/";
    }
    return path + std::string(length - path.size(), 'y');
  };
  const struct {
    std::string name;
    bool accepted;
  } cases[] = {
      {nested(16, "f.txt"), true},    {nested(17, "f.txt"), false},   {nested(16, "folder/"), true},
      {nested(17, "folder/"), false}, {nested(1500, "f.txt"), false}, {longPath(1024), true},
      {longPath(1025), false},
  };
  for (const auto& [name, accepted] : cases) {
    Extraction extraction;
    ZipFixture zip(extraction.zip());
    zip.file("ok.txt", "fine");
    // The trailing slash ends the last level and does not open another, which is why folders and
    // files share the limit of 16.
    if (name.ends_with('/')) {
      zip.folder(name);
    } else {
      zip.file(name, "x");
    }
    zip.write();
    // A short deadline: a refusal must come from the path, not from running out of time.
    const auto outcome =
        extraction.run({}, std::chrono::steady_clock::now() + std::chrono::seconds(5));
    const std::string label = std::to_string(name.size()) + " bytes: " + name.substr(0, 40);
    if (accepted) {
      EXPECT_TRUE(outcome.hasValue()) << label;
    } else {
      expectRefused(outcome, PetPackError::unzipFailed, extraction.destination, label);
    }
  }
}

// The file asks for mode 0777 and still arrives as 0600, and a/b gets 0700 without having an
// entry: the archive doesn't choose the modes. The 200,000 bytes of top.txt exceed three chunks of
// 65,536, so data that spans chunks is covered as well.
TEST(PetArchiveExtractorTests, FoldersAndFilesArriveWithPrivateModesOnly) {
  Extraction extraction;
  ZipFixture(extraction.zip())
      .folder("a/")
      .file("a/b/c.txt", "hello", false, S_IFREG | 0777)
      .file("top.txt", std::string(200'000, 'z'))
      .write();
  ASSERT_TRUE(extraction.run().hasValue());
  EXPECT_EQ(contents(extraction.destination),
            (std::vector<std::string>{"a", "a/b", "a/b/c.txt", "top.txt"}));
  struct stat status {};
  ASSERT_EQ(::stat((extraction.destination + "/a/b/c.txt").c_str(), &status), 0);
  // The mask 07777 keeps the set-user-ID, set-group-ID and sticky bits besides the permissions, so
  // a stray one fails the test too.
  EXPECT_EQ(status.st_mode & 07777, 0600U);
  EXPECT_EQ(status.st_size, 5);
  ASSERT_EQ(::stat((extraction.destination + "/a/b").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700U);
  EXPECT_EQ(fs::file_size(extraction.destination + "/top.txt"), 200'000U);
}

TEST(PetArchiveExtractorTests, LinksAndEmptyArchivesAreRefused) {
  Extraction linked;
  // The good entry comes before the link, so the empty destination shows that ok.txt was not left
  // behind either.
  ZipFixture(linked.zip()).file("ok.txt", "x").link("escape", "/etc").write();
  expectRefused(linked.run(), PetPackError::unzipFailed, linked.destination, "link");

  Extraction empty;
  // libzip writes no file for an archive without entries; an empty central directory it is.
  const std::string bytes("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
  // Four signature bytes and eighteen zeros: entry counts, directory size and offset, and comment
  // length are all zero.
  empty.scratch.writeFile("pack.zip", bytes);
  expectRefused(empty.run(), PetPackError::unzipFailed, empty.destination, "empty");
}

TEST(PetArchiveExtractorTests, AtMostFiveHundredEntries) {
  for (const int count : {500, 501}) {
    Extraction extraction;
    ZipFixture zip(extraction.zip());
    for (int index = 0; index < count; ++index) {
      zip.file("f" + std::to_string(index), "x");
    }
    zip.write();
    const auto outcome = extraction.run();
    if (count == 500) {
      EXPECT_TRUE(outcome.hasValue());
      // No name has a folder in it, so items on disk and entries match one to one.
      EXPECT_EQ(contents(extraction.destination).size(), 500U);
    } else {
      expectRefused(outcome, PetPackError::tooManyEntries, extraction.destination, "501");
    }
  }
}

TEST(PetArchiveExtractorTests, DamagedDataIsCorruptAndEmptiesTheDestination) {
  Extraction extraction;
  ZipFixture(extraction.zip())
      .file("first.txt", "written before the damaged one")
      .file("data.bin", "PAYLOAD-PAYLOAD-PAYLOAD", true)
      .write();
  // Changing a single letter keeps the lengths and offsets valid, so only the checksum no longer
  // fits. The entry is stored uncompressed so that its text can be found in the file as it stands.
  testing::patchFile(extraction.zip(), "PAYLOAD-PAYLOAD-PAYLOAD", "PAYLOAD-PAYLOAX-PAYLOAD");
  expectRefused(extraction.run(), PetPackError::corruptedArchive, extraction.destination, "crc");
}

TEST(PetArchiveExtractorTests, DeclaredSizesBeyondFiveHundredMebibytesAreRefusedBeforeAnyWrite) {
  Extraction extraction;
  ZipFixture(extraction.zip())
      .file("half.bin", "aaaa", true)
      .file("rest.bin", "bbbb", true)
      .write();
  // Each size stays within the limit by itself; together they declare 524,288,001 bytes, one too
  // many, so the sum must be checked. The real data is four bytes per entry, so counting written
  // bytes could not give this refusal.
  testing::patchUncompressedSize(extraction.zip(), "half.bin", 262'144'000);
  testing::patchUncompressedSize(extraction.zip(), "rest.bin", 262'144'001);
  expectRefused(extraction.run(), PetPackError::expandedTooLarge, extraction.destination,
                "declared");
}

TEST(PetArchiveExtractorTests, DataWrittenPastTheLimitStopsTheExtraction) {
  Extraction extraction;
  ZipFixture(extraction.zip())
      .file("small.txt", std::string(600, 's'))
      .file("big.bin", std::string(300'000, '\0'))
      .write();
  // Declared small, real data far larger: only the count of written bytes can catch it.
  testing::patchUncompressedSize(extraction.zip(), "big.bin", 10);
  PetArchiveLimits limits;
  // The declared sizes, 600 and 10, add up to 610 and pass this limit, while the real data comes
  // to 300,600 bytes.
  limits.expandedBytes = 1'000;
  expectRefused(extraction.run(limits), PetPackError::expandedTooLarge, extraction.destination,
                "written");
}

TEST(PetArchiveExtractorTests, ArchiveFileSizeLimitIsInclusive) {
  for (const off_t size : {off_t{104'857'600}, off_t{104'857'601}}) {
    Extraction extraction;
    const int descriptor = ::open(extraction.zip().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    // Extends the empty file with zeros to the exact size, without the test having to write 100
    // MiB itself.
    ASSERT_EQ(::ftruncate(descriptor, size), 0);
    ::close(descriptor);
    // The first passes the size check and then is no archive at all.
    expectRefused(extraction.run(),
                  size == 104'857'600 ? PetPackError::unzipFailed : PetPackError::archiveTooLarge,
                  extraction.destination, std::to_string(size));
  }
}

TEST(PetArchiveExtractorTests, ImagesAreJudgedByTheirHeaders) {
  struct Case {
    const char* label;
    std::string name;
    std::string content;
    std::optional<PetPackError> expected;
  };
  // 8000 x 8000 is exactly the 64,000,000 pixels allowed, and 8001 x 8000 is 64,008,000. The
  // extension counts in upper case too. An empty .png has no readable size and fails the import,
  // unless its own name or a folder above it starts with a dot. The fixtures hold no pixel data,
  // so the header alone decides.
  const Case cases[] = {
      {"8000 x 8000", "sheet.png", testing::pngHeader(8000, 8000), std::nullopt},
      {"8001 x 8000", "art/sheet.PNG", testing::pngHeader(8001, 8000), PetPackError::imageTooLarge},
      {"empty png", "x.png", "", PetPackError::importFailed},
      {"hidden empty png", ".x.png", "", std::nullopt},
      {"inside a hidden folder", ".cache/x.png", "", std::nullopt},
      {"not an image by name", "x.txt", "", std::nullopt},
  };
  for (const Case& item : cases) {
    Extraction extraction;
    ZipFixture(extraction.zip()).file("pet.json", "{}").file(item.name, item.content).write();
    const auto outcome = extraction.run();
    if (!item.expected) {
      EXPECT_TRUE(outcome.hasValue()) << item.label;
    } else {
      expectRefused(outcome, *item.expected, extraction.destination, item.label);
    }
  }
}

TEST(PetArchiveExtractorTests, PastDeadlineAndCancellationStopAtTheFirstEntry) {
  Extraction extraction;
  ZipFixture(extraction.zip()).file("a.txt", "a").write();
  expectRefused(extraction.run({}, std::chrono::steady_clock::now() - std::chrono::seconds(1)),
                PetPackError::unzipTimedOut, extraction.destination, "deadline");

  // Stop is requested before the call and the deadline is far off, so cancellation is the one
  // reason to end. It arrives as PetPackCancelled, not as a PetPackError, so expectRefused would
  // not fit here.
  std::stop_source source;
  source.request_stop();
  const auto outcome = PetArchiveExtractor::extract(extraction.zip(), extraction.destination,
                                                    later(), source.get_token());
  ASSERT_FALSE(outcome.hasValue());
  EXPECT_TRUE(std::holds_alternative<PetPackCancelled>(outcome.error()));
  EXPECT_TRUE(contents(extraction.destination).empty());
}

TEST(PetArchiveExtractorTests, AnExistingLinkInTheDestinationIsNotFollowed) {
  Extraction extraction;
  const std::string outside = extraction.scratch.makeFolder("outside", 0700);
  // The link has the name of the entry's folder: opening out/a/evil.txt in the ordinary way would
  // follow it and write into `outside`.
  ASSERT_EQ(::symlink(outside.c_str(), (extraction.destination + "/a").c_str()), 0);
  ZipFixture(extraction.zip()).file("a/evil.txt", "x").write();
  const auto outcome = extraction.run();
  ASSERT_FALSE(outcome.hasValue());
  EXPECT_TRUE(contents(outside).empty());
  // The planted link would be listed as "a", so it has to be gone as well.
  EXPECT_TRUE(contents(extraction.destination).empty());
}

// A pack is any archive a user was handed. Mutations of small packs are extracted or refused;
// an extraction leaves only plain files and folders inside the destination, and a refusal
// leaves it empty.
TEST(PetArchiveExtractorTests, MutatedArchivesAreExtractedCleanlyOrRefusedLeavingNothing) {
  const TemporaryDirectory scratch;
  // ZipFixture writes to a path while the fuzzer takes byte strings, so each seed is written and
  // read back. The seeds share one file name, which works because the bytes are copied out before
  // the next is built.
  const auto archive = [&](const std::function<void(ZipFixture&)>& fill) {
    const std::string path = scratch / "seed.zip";
    ZipFixture zip(path);
    fill(zip);
    zip.write();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Between them the seeds have a folder entry, stored and default-compressed data, and a nested
  // file whose parents have no entries, so mutations start from each of these forms.
  const std::vector<std::string> corpus = {
      archive([](ZipFixture& zip) {
        zip.folder("knight/")
            .file("knight/pet.json", R"({"id":"knight","displayName":"Knight"})")
            .file("knight/spritesheet.png", testing::pngHeader(64, 64), true);
      }),
      archive([](ZipFixture& zip) {
        zip.file("pet.json", std::string(3000, 'p')).file("a/b/c.txt", "hello", true);
      }),
  };
  const std::string zipPath = scratch / "pack.zip";
  int round = 0;
  testing::fuzz(
      corpus,
      [&](std::string_view input) {
        scratch.writeFile("pack.zip", input);
        // A new numbered folder for each input, so whatever is found in it comes from this run
        // alone.
        const std::string destination = scratch.makeFolder("out" + std::to_string(round++), 0700);
        const auto outcome = PetArchiveExtractor::extract(zipPath, destination, later());
        for (const auto& item : fs::recursive_directory_iterator(destination)) {
          // symlink_status describes the item itself; status would follow a link and report its
          // target, hiding the link.
          const auto status = fs::symlink_status(item.path());
          EXPECT_TRUE(outcome.hasValue()) << "left behind: " << item.path();
          EXPECT_TRUE(fs::is_regular_file(status) || fs::is_directory(status)) << item.path();
        }
        // Nothing landed beside the destination.
        for (const auto& item : fs::directory_iterator(scratch.path())) {
          const std::string name = item.path().filename().string();
          EXPECT_TRUE(name == "seed.zip" || name == "pack.zip" ||
                      item.path().string() == destination)
              << name;
        }
        // The check above accepts just the current destination, so this one must be gone before
        // the next round.
        fs::remove_all(destination);
      },
      0xC0FFEE, 20'000);
}

}  // namespace
}  // namespace corvane
