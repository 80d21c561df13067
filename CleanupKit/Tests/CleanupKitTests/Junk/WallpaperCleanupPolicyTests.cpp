/*
 * Checks which Aerial wallpaper files may be offered for cleanup. Each fixture is a temporary home
 * folder that can hold a wallpaper store, a manifest of assets, and videos or thumbnails. Two
 * questions are asked of it: scan lists the items to offer, and isSafeToTrash judges a single
 * path. Both must protect an asset that a choice in the store uses, and both must protect all
 * assets when the store cannot be fully read. Only scan depends on the manifest, from which it
 * takes the display names.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include <CleanupKit/Junk/WallpaperCleanupPolicy.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using Format = PropertyList::Format;
using testing::TemporaryDirectory;

constexpr std::string_view aerialProvider = "com.apple.wallpaper.choice.aerials";
// This path and the two built on it are relative to the home folder. The folders for videos and
// thumbnails end in a slash, so that a file name can be appended directly.
const std::string wallpaperFolder = "Library/Application Support/com.apple.wallpaper";
const std::string videos = wallpaperFolder + "/aerials/videos/";
const std::string thumbnails = wallpaperFolder + "/aerials/thumbnails/";

PropertyValue::Data encoded(const PropertyValue& value, Format format) {
  const std::string bytes = PropertyList::serialize(value, format).value();
  return PropertyValue::Data(bytes.begin(), bytes.end());
}

// An aerial choice as the store keeps it: its configuration encoded as a nested property list.
PropertyValue aerialChoice(std::string_view assetId) {
  return PropertyValue::Dictionary{
      {"Provider", aerialProvider},
      {"Configuration", encoded(PropertyValue::Dictionary{{"assetID", assetId}, {"type", "aerial"}},
                                Format::binary)},
      {"Files", PropertyValue::Array{}}};
}

// A choice of another provider, which marks no aerial as used. Its configuration is a plain
// dictionary, where an aerial choice holds encoded data.
PropertyValue otherChoice() {
  return PropertyValue::Dictionary{{"Provider", "com.apple.wallpaper.choice.image"},
                                   {"Configuration", PropertyValue::Dictionary{{"url", "x"}}}};
}

// A store shaped like the system's: per display and space, content with a list of choices.
PropertyValue store(PropertyValue::Array choices) {
  const PropertyValue content = PropertyValue::Dictionary{
      {"Content", PropertyValue::Dictionary{{"Choices", std::move(choices)}}}, {"LastSet", 1}};
  return PropertyValue::Dictionary{
      {"AllSpacesAndDisplays", PropertyValue::Dictionary{{"Desktop", content}}},
      {"Displays", PropertyValue::Dictionary{}}};
}

class Aerials {
 public:
  // The aerials folder exists from the start, so a test that needs a home without it has to remove
  // it.
  Aerials() { home_.makeFolder(wallpaperFolder + "/aerials"); }

  [[nodiscard]] const std::string& home() const { return home_.path(); }
  [[nodiscard]] std::string operator/(std::string_view relative) const { return home_ / relative; }

  void writeStore(const PropertyValue& value, Format format = Format::xml) const {
    home_.writeFile(wallpaperFolder + "/Store/Index.plist",
                    PropertyList::serialize(value, format).value());
  }
  void writeStoreBytes(std::string_view bytes) const {
    home_.writeFile(wallpaperFolder + "/Store/Index.plist", bytes);
  }
  void writeManifest(std::string_view json) const {
    home_.writeFile(wallpaperFolder + "/aerials/manifest/entries.json", json);
  }
  // The byte count becomes the file's real size, which is what the size and order checks on
  // scanned items compare against.
  std::string writeAsset(const std::string& relative, std::size_t bytes) const {
    return home_.writeFile(relative, std::string(bytes, 'a'));
  }
  std::string makeFolder(const std::string& relative) const { return home_.makeFolder(relative); }
  std::string makeLink(const std::string& relative, const std::string& destination) const {
    return home_.makeLink(relative, destination);
  }
  [[nodiscard]] std::vector<CleanableItem> scan() const {
    return WallpaperCleanupPolicy::scan(PlatformContext::forHome(home()));
  }
  [[nodiscard]] bool isSafeToTrash(const std::string& path) const {
    return WallpaperCleanupPolicy::isSafeToTrash(path, home());
  }

 private:
  TemporaryDirectory home_;
};

// The last two entries have no usable id: one lacks it and the other holds a number. They are
// passed over and do not spoil the list, since Y is still offered as "Hills". An entry that is no
// dictionary at all does spoil it, as a later test shows.
constexpr std::string_view manifest =
    R"({"assets": [{"id": "X", "accessibilityLabel": "Sea"}, {"id": "Y", "accessibilityLabel": "Hills"},
                   {"accessibilityLabel": "no id"}, {"id": 7}]})";

TEST(WallpaperCleanupPolicyTests, OffersOnlyAssetsThatNoChoiceUsesInEitherStoreFormat) {
  for (const Format format : {Format::xml, Format::binary}) {
    const Aerials aerials;
    // The choices themselves sit in a data value, as a nested property list of the other format.
    const Format nestedFormat = format == Format::xml ? Format::binary : Format::xml;
    // The whole store sits in a data value under an unrelated key, so the choices are found only
    // if the search decodes data values and continues inside them instead of following a fixed
    // path. The configuration of choice X is encoded once more within that.
    aerials.writeStore(
        PropertyValue::Dictionary{
            {"Nested", encoded(store({otherChoice(), aerialChoice("X")}), nestedFormat)}},
        format);
    aerials.writeManifest(manifest);
    const std::string usedVideo = aerials.writeAsset(videos + "X.mov", 300);
    const std::string usedThumbnail = aerials.writeAsset(thumbnails + "X.png", 30);
    const std::string video = aerials.writeAsset(videos + "Y.mov", 200);
    const std::string thumbnail = aerials.writeAsset(thumbnails + "Y.png", 20);

    const std::vector<CleanableItem> items = aerials.scan();
    ASSERT_EQ(items.size(), 1u) << static_cast<int>(format);
    const CleanableItem& item = items.front();
    EXPECT_EQ(item.name, "Hills");
    EXPECT_EQ(item.path, video);
    // The video and the thumbnail of one asset form a single item: the video is the main path and
    // the thumbnail an extra one, so trashing the item covers both.
    EXPECT_EQ(item.extraPaths, std::vector<std::string>{thumbnail});
    // The size is the sum over both files: 200 for the video and 20 for the thumbnail.
    EXPECT_EQ(item.bytes, 220u);
    EXPECT_EQ(item.category, CleanupCategory::wallpaper);
    EXPECT_EQ(item.appName, "macOS");
    EXPECT_EQ(item.displayTitle, "macOS 动态壁纸 · Hills");
    EXPECT_EQ(item.whatIsIt, "未在当前壁纸或轮播设置中使用的 Aerial 视频/缩略图");
    EXPECT_EQ(item.ifCleaned, "当前正在使用的壁纸不会列入；macOS 以后需要时可重新下载");
    EXPECT_EQ(item.risk, CleanupRisk::rebuild);
    EXPECT_FALSE(item.isSelected);
    EXPECT_FALSE(item.isDirectory);
    EXPECT_FALSE(item.sizeIsLowerBound);
    // The text form of a UUID has 36 characters, 32 hex digits and 4 hyphens. The value differs
    // between runs, so only its length is checked.
    EXPECT_EQ(item.id.size(), 36u);

    EXPECT_FALSE(aerials.isSafeToTrash(usedVideo));
    EXPECT_FALSE(aerials.isSafeToTrash(usedThumbnail));
    EXPECT_TRUE(aerials.isSafeToTrash(video));
    EXPECT_TRUE(aerials.isSafeToTrash(thumbnail));
  }
}

TEST(WallpaperCleanupPolicyTests, WithoutAerialChoicesEveryNonEmptyFileIsOfferedLargestFirst) {
  const Aerials aerials;
  aerials.writeStore(store({otherChoice()}), Format::binary);
  aerials.writeManifest(manifest);
  aerials.writeAsset(videos + "X.mov", 100);
  aerials.writeAsset(videos + "Empty.mov", 0);
  // This is the largest file in the folder, so it would come first in the list if the extension
  // were not checked.
  aerials.writeAsset(videos + "notes.txt", 900);
  // A thumbnail without a video still makes an item, with the thumbnail itself as the main path.
  const std::string onlyThumbnail = aerials.writeAsset(thumbnails + "Z.png", 150);
  const std::string upperCase = aerials.writeAsset(videos + "W.MOV", 120);
  aerials.writeAsset(thumbnails + "Empty.png", 0);
  // A folder with a matching extension must not pass for a movie file.
  aerials.makeFolder(videos + "Folder.mov");

  const std::vector<CleanableItem> items = aerials.scan();
  // Left over are Z with 150 bytes, W with 120 and X with 100, in that order. The empty files, the
  // text file and the folder drop out.
  ASSERT_EQ(items.size(), 3u);
  // An asset the manifest does not name is called by its id.
  EXPECT_EQ(items[0].name, "Z");
  EXPECT_EQ(items[0].path, onlyThumbnail);
  EXPECT_TRUE(items[0].extraPaths.empty());
  EXPECT_EQ(items[1].path, upperCase);
  EXPECT_EQ(items[2].name, "Sea");
  EXPECT_EQ(items[2].bytes, 100u);
}

TEST(WallpaperCleanupPolicyTests, ShufflingAerialsProtectsEveryAsset) {
  // The word "shuffle" counts anywhere in the asset id and in any letter case.
  for (const std::string choice : {"shuffle-all-aerials", "MyShuffleSet", "SHUFFLE"}) {
    const Aerials aerials;
    // An ordinary choice comes first, so finding one used asset must not end the search. Asset Y
    // is named by neither choice and is protected only because of the shuffle.
    aerials.writeStore(store({aerialChoice("X"), aerialChoice(choice)}));
    aerials.writeManifest(manifest);
    const std::string video = aerials.writeAsset(videos + "Y.mov", 10);
    const std::string thumbnail = aerials.writeAsset(thumbnails + "Y.png", 10);
    EXPECT_TRUE(aerials.scan().empty()) << choice;
    EXPECT_FALSE(aerials.isSafeToTrash(video)) << choice;
    EXPECT_FALSE(aerials.isSafeToTrash(thumbnail)) << choice;
  }
}

TEST(WallpaperCleanupPolicyTests, AStoreThatIsNotFullyUnderstoodProtectsEveryAsset) {
  // Stored next to a good choice for X below, so that one choice without an asset id is enough to
  // protect Y as well.
  const PropertyValue noAssetId = PropertyValue::Dictionary{
      {"Provider", aerialProvider},
      {"Configuration", encoded(PropertyValue::Dictionary{{"type", "aerial"}}, Format::binary)}};
  const PropertyValue undecodableConfiguration = PropertyValue::Dictionary{
      {"Provider", aerialProvider}, {"Configuration", PropertyValue::Data{'n', 'o', 'p', 'e'}}};
  // The configuration is a plain dictionary here, so nothing has to be decoded and only the type
  // of the asset id is at fault.
  const PropertyValue numericAssetId = PropertyValue::Dictionary{
      {"Provider", aerialProvider}, {"Configuration", PropertyValue::Dictionary{{"assetID", 42}}}};
  const PropertyValue noConfiguration = PropertyValue::Dictionary{{"Provider", aerialProvider}};

  // When store is absent the raw bytes are written instead, and when those are empty too the store
  // file is not created at all.
  struct Case {
    std::string description;
    std::optional<PropertyValue> store;
    std::string bytes;
  };
  for (const Case& test : std::vector<Case>{
           {"choice without asset id", store({aerialChoice("X"), noAssetId}), {}},
           {"configuration that is no property list", store({undecodableConfiguration}), {}},
           {"asset id that is no text", store({numericAssetId}), {}},
           {"choice without configuration", store({noConfiguration}), {}},
           {"store that is no property list", std::nullopt, "not a property list"},
           {"missing store", std::nullopt, {}},
       }) {
    const Aerials aerials;
    if (test.store) {
      aerials.writeStore(*test.store);
    } else if (!test.bytes.empty()) {
      aerials.writeStoreBytes(test.bytes);
    }
    aerials.writeManifest(manifest);
    const std::string video = aerials.writeAsset(videos + "Y.mov", 10);
    EXPECT_TRUE(aerials.scan().empty()) << test.description;
    // Y is not named by any of these stores. Treating an unreadable choice as "not in use" would
    // release it, so doubt has to count as use.
    EXPECT_FALSE(aerials.isSafeToTrash(video)) << test.description;
  }
}

TEST(WallpaperCleanupPolicyTests, AStoreNestedTooDeeplyToWalkProtectsEveryAsset) {
  PropertyValue nested = store({aerialChoice("X")});
  // Each round encodes the previous value and wraps the data in an array, so reaching the choice
  // takes 1100 decoding steps. The file belongs to Y while the buried choice names X, which shows
  // that giving up on the walk protects all assets and does not pass for "nothing used".
  for (int level = 0; level < 1100; ++level) {
    nested = PropertyValue::Array{encoded(nested, Format::binary)};
  }
  const Aerials aerials;
  aerials.writeStore(nested, Format::binary);
  aerials.writeManifest(manifest);
  const std::string video = aerials.writeAsset(videos + "Y.mov", 10);
  EXPECT_TRUE(aerials.scan().empty());
  EXPECT_FALSE(aerials.isSafeToTrash(video));
}

TEST(WallpaperCleanupPolicyTests, AManifestWithoutItsAssetListOffersNothing) {
  // The texts fail in different ways: no "assets" key, a dictionary in place of the list, an entry
  // that is a number, a list at the top level, broken JSON, and no file at all.
  for (const std::optional<std::string>& text : std::vector<std::optional<std::string>>{
           R"({"entries": []})", R"({"assets": {"id": "Y"}})", R"({"assets": [{"id": "Y"}, 3]})",
           R"([{"id": "Y"}])", "{", std::nullopt}) {
    const Aerials aerials;
    // A store with an empty list of choices is readable and uses no asset, so only the manifest
    // can hold the offer back.
    aerials.writeStore(store({}));
    if (text) {
      aerials.writeManifest(*text);
    }
    const std::string video = aerials.writeAsset(videos + "Y.mov", 10);
    EXPECT_TRUE(aerials.scan().empty()) << text.value_or("no manifest");
    // The Trash rule does not consult the manifest.
    EXPECT_TRUE(aerials.isSafeToTrash(video));
  }
  const Aerials withoutAerials;
  // Undoes what the constructor made, so that scan meets a home without any aerials folder and
  // must return an empty list.
  std::filesystem::remove_all(withoutAerials / (wallpaperFolder + "/aerials"));
  withoutAerials.writeStore(store({}));
  EXPECT_TRUE(withoutAerials.scan().empty());
}

TEST(WallpaperCleanupPolicyTests, ManagesOnlyMoviesAndPicturesDirectlyInTheirOwnFolder) {
  const std::string home = "/Users/me";
  const std::string root = home + "/" + wallpaperFolder + "/aerials";
  struct Case {
    std::string path;
    bool expected;
  };
  // The path is normalized before it is judged: "videos/./sub/../X.mov/" becomes "videos/X.mov"
  // and passes, while "videos/sub/X.mov" stays one level too deep. The test creates none of these
  // files, so the decision rests on the path text and the given home.
  for (const auto& [path, expected] : std::vector<Case>{
           {root + "/videos/X.mov", true},
           {root + "/videos/X.MOV", true},
           {root + "/thumbnails/X.Png", true},
           {root + "/videos/./sub/../X.mov/", true},
           {root + "/videos/X.png", false},
           {root + "/thumbnails/X.mov", false},
           {root + "/videos/sub/X.mov", false},
           {root + "/videos/.mov", false},
           {root + "/videos/X.mov.part", false},
           {root + "/videos", false},
           {root + "/videos/", false},
           {root + "/videosX/X.mov", false},
           {root + "/X.mov", false},
           {"/Users/other/" + wallpaperFolder + "/aerials/videos/X.mov", false},
       }) {
    EXPECT_EQ(WallpaperCleanupPolicy::isManagedResourcePath(path, home), expected) << path;
  }
}

TEST(WallpaperCleanupPolicyTests, AFileReachedThroughALinkIsNeverTrashedOrOffered) {
  const Aerials aerials;
  aerials.writeStore(store({}));
  aerials.writeManifest(manifest);
  const TemporaryDirectory elsewhere;
  const std::string outside = elsewhere.writeFile("Y.mov", "video");
  elsewhere.writeFile("real/Z.png", "png");
  // Keeps the videos folder a real one, so that for Y.mov only the file itself is a link. The
  // extension keeps this file out of the scan.
  aerials.writeAsset(videos + "keep.txt", 1);
  const std::string linkedFile = aerials.makeLink(videos + "Y.mov", outside);
  std::filesystem::remove_all(aerials / (wallpaperFolder + "/aerials/thumbnails"));
  // Here the folder is the link and Z.png behind it is a regular file, so checking only the last
  // component would miss it. The trailing slash is cut off because the link is created under the
  // folder's own name.
  aerials.makeLink(thumbnails.substr(0, thumbnails.size() - 1), elsewhere / "real");

  EXPECT_FALSE(aerials.isSafeToTrash(linkedFile));
  EXPECT_FALSE(aerials.isSafeToTrash(aerials / (thumbnails + "Z.png")));
  // A path that fits the naming rules is still refused when no file exists there.
  EXPECT_FALSE(aerials.isSafeToTrash(aerials / (videos + "Missing.mov")));
  EXPECT_TRUE(aerials.scan().empty());
}

}  // namespace
}  // namespace corvane
