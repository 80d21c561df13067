// The disk map presentation: visible limits and grouping, the metadata and unaccounted entries,
// dominant folders and hues, collapsed folder chains, closed folders and previews, titles and
// symbols, over small in-memory snapshots.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "DiskMapSnapshotBuilder.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Views/DiskMap/DiskMapEntryL10n.hpp"
#include "Views/DiskMap/DiskMapPresentation.hpp"

namespace corvane {
namespace {

using testing::DiskMapSnapshotBuilder;

DiskMapPresentation present(const DiskUsageSnapshot& snapshot, const std::string& path,
                            std::uint64_t unaccounted = 0) {
  // The node is fetched with at(), so a mistyped path throws and fails the test instead of
  // presenting an empty folder.
  return DiskMapPresentation::make(snapshot.nodes.at(path), snapshot.children(path), snapshot,
                                   unaccounted);
}

// The entry with `id` of any depth; throws when there is none, which fails the test.
const DiskMapEntry& lookUp(const DiskMapPresentation& presentation, std::string_view id) {
  // The pointer leads into the presentation's own tree, so the reference returned here is good for
  // as long as that presentation lives.
  const DiskMapEntry* entry = presentation.entry(id);
  if (entry == nullptr) {
    throw std::out_of_range("no entry " + std::string(id));
  }
  return *entry;
}

// Reads one level and leaves nested entries out, keeping the order so that comparisons also check
// the sorting.
std::vector<std::string> ids(const std::vector<DiskMapEntry>& entries) {
  std::vector<std::string> made;
  for (const DiskMapEntry& entry : entries) {
    made.push_back(entry.id);
  }
  return made;
}

std::vector<int> hues(const std::vector<DiskMapEntry>& entries) {
  std::vector<int> made;
  for (const DiskMapEntry& entry : entries) {
    made.push_back(entry.hueIndex);
  }
  return made;
}

TEST(DiskMapPresentationTests, ZeroChildrenLeaveOnlyTheMetadata) {
  DiskMapSnapshotBuilder tree("/r", 1000);
  tree.file("/r/a", 0).file("/r/b", 0).folder("/r/c", 0);
  const DiskMapPresentation presentation = present(tree.snapshot(), "/r");
  EXPECT_EQ(ids(presentation.entries()), std::vector<std::string>{"__metadata__"});
  EXPECT_EQ(presentation.zeroCount, 3);
  // Children without bytes are counted in zeroCount and get no entry, not even a grouped one. The
  // folder's 1000 bytes minus 0 for its children all go to the metadata entry.
  EXPECT_EQ(presentation.entries()[0].weight, 1000);
  EXPECT_EQ(presentation.entries()[0].hueIndex, 9);
  EXPECT_EQ(presentation.denominatorBytes, 1000u);
}

TEST(DiskMapPresentationTests, VisibleRunsAndGrouping) {
  {
    SCOPED_TRACE("100 equal children: 56 visible, 44 grouped");
    DiskMapSnapshotBuilder tree("/r", 1000);
    // Numbering from 100 keeps the names equally long. The sizes add up to exactly 1000, so no
    // metadata entry joins the 56 visible children and the grouping entry.
    for (int index = 0; index < 100; ++index) {
      tree.file("/r/f" + std::to_string(100 + index), 10);
    }
    const DiskMapPresentation presentation = present(tree.snapshot(), "/r");
    ASSERT_EQ(presentation.entries().size(), 57u);
    const DiskMapEntry& other = presentation.entries().back();
    EXPECT_EQ(other.id, "__other__");
    EXPECT_EQ(other.groupedCount, 44);
    EXPECT_EQ(other.weight, 440);
    EXPECT_EQ(other.hueIndex, 9);
    // The nine colour families are 0 to 8, so the tenth visible child starts again at 0. Hue 9 is
    // kept for synthetic entries.
    EXPECT_EQ(presentation.entries()[9].hueIndex, 0);
    EXPECT_EQ(presentation.entryCount(), 57u);
  }
  {
    SCOPED_TRACE("the first child below 0.22 % ends the run");
    DiskMapSnapshotBuilder tree("/r", 100'000);
    // 220 of 100,000 bytes is exactly 0.22 % and still visible; 219 is the first below. The
    // grouped pair weighs 219 + 100 = 319, and the 461 bytes no child accounts for become
    // metadata.
    tree.file("/r/a", 60'000)
        .file("/r/b", 39'000)
        .file("/r/c", 220)
        .file("/r/d", 219)
        .file("/r/e", 100);
    const DiskMapPresentation presentation = present(tree.snapshot(), "/r");
    EXPECT_EQ(ids(presentation.entries()),
              (std::vector<std::string>{"/r/a", "/r/b", "/r/c", "__other__", "__metadata__"}));
    EXPECT_EQ(presentation.entries()[3].groupedCount, 2);
    EXPECT_EQ(presentation.entries()[3].weight, 319);
    EXPECT_EQ(presentation.entries()[4].weight, 461);
    EXPECT_TRUE(presentation.entries()[4].isMetadata);
  }
}

TEST(DiskMapPresentationTests, UnaccountedSpaceComesLastAndRaisesTheTopDenominator) {
  DiskMapSnapshotBuilder tree("/", 100'000);
  tree.file("/a", 99'770).file("/b", 230);
  // 230 bytes are 0.23 % of 100,000 but only 0.209 % of 100,000 + 10,000.
  const DiskMapPresentation plain = present(tree.snapshot(), "/");
  EXPECT_EQ(ids(plain.entries()), (std::vector<std::string>{"/a", "/b"}));
  // The larger denominator pushes /b under the 0.22 % limit, so even a lone child is grouped. The
  // unaccounted entry follows the grouping entry whatever their sizes.
  const DiskMapPresentation withUnaccounted = present(tree.snapshot(), "/", 10'000);
  EXPECT_EQ(ids(withUnaccounted.entries()),
            (std::vector<std::string>{"/a", "__other__", "__system_unaccounted__"}));
  const DiskMapEntry& unaccounted = withUnaccounted.entries().back();
  EXPECT_TRUE(unaccounted.isSystemUnaccounted);
  EXPECT_EQ(unaccounted.hueIndex, 9);
  EXPECT_EQ(unaccounted.weight, 10'000);
  EXPECT_EQ(withUnaccounted.denominatorBytes, 110'000u);
  EXPECT_EQ(withUnaccounted.unaccountedBytes, 10'000u);
  EXPECT_TRUE(withUnaccounted.entry("__system_unaccounted__"));
}

TEST(DiskMapPresentationTests, DominantFoldersTakeFreshHuesAndTheNeutralFrame) {
  DiskMapSnapshotBuilder tree("/r", 1000);
  tree.folder("/r/big", 400).file("/r/big/a", 250).file("/r/big/b", 150);
  tree.folder("/r/mid", 300).file("/r/mid/c", 200).file("/r/mid/d", 100);
  tree.file("/r/x", 300);
  const DiskMapPresentation presentation = present(tree.snapshot(), "/r");
  ASSERT_EQ(ids(presentation.entries()), (std::vector<std::string>{"/r/big", "/r/mid", "/r/x"}));
  const DiskMapEntry& big = presentation.entries()[0];
  const DiskMapEntry& mid = presentation.entries()[1];
  // Shares of the whole decide this: 400 of 1000 bytes earns the neutral frame, 300 of 1000 does
  // not and also leaves the children with their folder's hue.
  EXPECT_TRUE(big.usesNeutralWrapperFrame);
  EXPECT_FALSE(mid.usesNeutralWrapperFrame);
  // Hues interleave with nested levels: big 0, its children 1 and 2, mid 3 (children inherit), x 4.
  EXPECT_EQ(big.hueIndex, 0);
  EXPECT_EQ(hues(big.childrenEntries), (std::vector<int>{1, 2}));
  EXPECT_EQ(mid.hueIndex, 3);
  EXPECT_EQ(hues(mid.childrenEntries), (std::vector<int>{3, 3}));
  EXPECT_EQ(presentation.entries()[2].hueIndex, 4);
  EXPECT_EQ(big.childrenEntries[0].parentContext, "big");
  EXPECT_EQ(big.childrenEntries[0].depth, 1);
  EXPECT_TRUE(big.childrenEntries[0].node->children.empty());
  EXPECT_TRUE(presentation.entry("/r/mid/d"));
}

TEST(DiskMapPresentationTests, HuesCountOnAcrossTopLevelFoldersAndWrapAroundTheFamilies) {
  DiskMapSnapshotBuilder tree("/r", 1'000'000);
  tree.folder("/r/a", 400'000);
  // Five files of 80,000 fill the folder exactly, so no metadata entry appears among its children.
  // Folder b is filled the same way by three files of 130,000.
  for (int index = 1; index <= 5; ++index) {
    tree.file("/r/a/a" + std::to_string(index), 80'000);
  }
  tree.folder("/r/b", 390'000);
  for (int index = 1; index <= 3; ++index) {
    tree.file("/r/b/b" + std::to_string(index), 130'000);
  }
  tree.folder("/r/c", 150'000).file("/r/c/c1", 100'000).file("/r/c/c2", 49'950);
  tree.file("/r/c/c3", 50);
  // The top level also adds up to exactly 1,000,000 bytes. The single byte of /r/tiny is far below
  // 0.22 %, which is what produces the grouping entry.
  tree.file("/r/d", 59'999).file("/r/tiny", 1);
  const DiskMapPresentation presentation = present(tree.snapshot(), "/r");
  ASSERT_EQ(ids(presentation.entries()),
            (std::vector<std::string>{"/r/a", "/r/b", "/r/c", "/r/d", "__other__"}));
  // a 0 and its children 1 to 5, b 6 and its children 7, 8, 0; c 1 with its children and their
  // grouping entry inheriting it, d 2; the top level's grouping entry stays neutral.
  EXPECT_EQ(hues(presentation.entries()), (std::vector<int>{0, 6, 1, 2, DiskMapEntry::neutralHue}));
  EXPECT_EQ(hues(presentation.entries()[0].childrenEntries), (std::vector<int>{1, 2, 3, 4, 5}));
  // This folder has 39 % of the total and still gives its children fresh hues. The ninth hue
  // handed out is 8, so its last child wraps round to 0.
  EXPECT_EQ(hues(presentation.entries()[1].childrenEntries), (std::vector<int>{7, 8, 0}));
  // A nested grouping entry takes its id from its folder's path, unlike the fixed "__other__" of
  // the top level, so that groupings in different folders can be told apart.
  EXPECT_EQ(ids(presentation.entries()[2].childrenEntries),
            (std::vector<std::string>{"/r/c/c1", "/r/c/c2", "/r/c/#other"}));
  EXPECT_EQ(hues(presentation.entries()[2].childrenEntries), (std::vector<int>{1, 1, 1}));
  // Building again from the same data has to give an equal result, hues and order included.
  EXPECT_EQ(present(tree.snapshot(), "/r"), presentation);
}

TEST(DiskMapPresentationTests, FolderChainsCollapseIntoOneTitledContainer) {
  DiskMapSnapshotBuilder tree("/r", 1000);
  // Each step of the chain holds nearly all of its parent: 970 of 1000 bytes, then 932 of 970,
  // about 96 %. The few bytes beside it do not stop the collapse.
  tree.folder("/r/a", 1000).folder("/r/a/b", 970).file("/r/a/s1", 30);
  tree.folder("/r/a/b/c", 932).file("/r/a/b/s2", 38);
  tree.file("/r/a/b/c/c1", 600).file("/r/a/b/c/c2", 332);
  const DiskMapPresentation presentation = present(tree.snapshot(), "/r");
  ASSERT_EQ(presentation.entries().size(), 1u);
  const DiskMapEntry& chain = presentation.entries()[0];
  EXPECT_EQ(chain.displayTitle, "a / b / c");
  ASSERT_TRUE(chain.collapsedTargetNode);
  EXPECT_EQ(chain.collapsedTargetNode->path, "/r/a/b/c");
  EXPECT_TRUE(chain.usesNeutralWrapperFrame);
  // Files left beside the chain at either step move into the one container, after the innermost
  // folder's files. The sizes run 600, 332, 38, 30, so nothing is lost by collapsing.
  EXPECT_EQ(ids(chain.childrenEntries),
            (std::vector<std::string>{"/r/a/b/c/c1", "/r/a/b/c/c2", "/r/a/b/s2", "/r/a/s1"}));
  // The container path names the folder that really holds the file, while the context shown to the
  // reader is the title of the whole chain.
  EXPECT_EQ(chain.childrenEntries[0].containerPath, "/r/a/b/c");
  EXPECT_EQ(chain.childrenEntries[0].parentContext, "a / b / c");
  EXPECT_EQ(DiskMapEntryL10n::title(chain), "a / b / c");
}

TEST(DiskMapPresentationTests, ChainsStopAtClosedFoldersAndAfterTwoSteps) {
  struct Case {
    std::string inner;
    std::optional<std::string> title;
  };
  for (const Case& testCase : std::vector<Case>{{".git", std::nullopt},
                                                {"node_modules", std::nullopt},
                                                {"Tool.app", std::nullopt},
                                                {"plain", "a / plain / d2"}}) {
    SCOPED_TRACE(testCase.inner);
    const std::string inner = "/r/a/" + testCase.inner;
    DiskMapSnapshotBuilder tree("/r", 1000);
    // Each inner folder holds about 99 % of its parent, so size never ends the chain here. What
    // ends it is a closed folder's name or, for "plain", the limit of two steps, which leaves d3
    // out of the title.
    tree.folder("/r/a", 1000).folder(inner, 990).file("/r/a/x", 10);
    tree.folder(inner + "/d2", 985).file(inner + "/y", 5);
    tree.folder(inner + "/d2/d3", 980).file(inner + "/d2/z", 5);
    tree.file(inner + "/d2/d3/f", 980);
    const DiskMapPresentation presentation = present(tree.snapshot(), "/r");
    EXPECT_EQ(presentation.entries()[0].displayTitle, testCase.title);
    if (!testCase.title) {
      // With the chain stopped at once, a stays an ordinary container. The closed folder comes
      // first in it with 990 bytes against 10, and shows its contents as a preview instead of
      // child entries.
      const DiskMapEntry& closed = presentation.entries()[0].childrenEntries[0];
      EXPECT_EQ(closed.id, inner);
      EXPECT_TRUE(closed.childrenEntries.empty());
      EXPECT_FALSE(closed.preview.empty());
    }
  }
}

TEST(DiskMapPresentationTests, NestedMetadataIsDroppedOrFolded) {
  DiskMapSnapshotBuilder tree("/r", 30'000);
  // 40 children at depth 1: 32 visible, 8 grouped; the 40-byte residual (0.4 %) is folded.
  tree.folder("/r/fold", 10'000);
  // The files take 40 * 249 = 9960 of 10,000 bytes. At 2.49 % each they are well above the share
  // limit, so it is the count limit of 32 that groups the last 8.
  for (int index = 0; index < 40; ++index) {
    tree.file("/r/fold/f" + std::to_string(10 + index), 249);
  }
  // No grouping: a 30-byte residual (0.3 %) is dropped, a 50-byte one (0.5 %) is kept.
  tree.folder("/r/drop", 10'000).file("/r/drop/a", 4985).file("/r/drop/b", 4985);
  tree.folder("/r/keep", 10'000).file("/r/keep/a", 4975).file("/r/keep/b", 4975);
  const DiskMapPresentation presentation = present(tree.snapshot(), "/r");
  const DiskMapEntry& fold = lookUp(presentation, "/r/fold");
  ASSERT_EQ(fold.childrenEntries.size(), 33u);
  EXPECT_EQ(fold.childrenEntries.back().id, "/r/fold/#other");
  // The residual is added to the grouped files, 1992 + 40 = 2032 bytes, so the folder's entries
  // still add up to its size.
  EXPECT_EQ(fold.childrenEntries.back().weight, 8 * 249 + 40);
  EXPECT_EQ(ids(lookUp(presentation, "/r/drop").childrenEntries),
            (std::vector<std::string>{"/r/drop/a", "/r/drop/b"}));
  EXPECT_EQ(ids(lookUp(presentation, "/r/keep").childrenEntries),
            (std::vector<std::string>{"/r/keep/a", "/r/keep/b", "/r/keep/#metadata"}));
}

TEST(DiskMapPresentationTests, ClosedFoldersPreviewsAndSymbols) {
  DiskMapSnapshotBuilder tree("/r", 2000);
  // The upper-case suffix checks that closed folders are recognised regardless of case. The plain
  // file x.app below shows that the suffix counts for folders and not for files.
  tree.folder("/r/Foo.APP", 600).file("/r/Foo.APP/bin", 600);
  tree.file("/r/x.app", 100);
  tree.link("/r/l", 50);
  tree.folder("/r/pkg.bundle", 1250);
  for (int index = 0; index < 30; ++index) {
    // The sizes run from 40 for p10 to 69 for p39, 1635 bytes together and more than the 1250 of
    // the folder.
    tree.file("/r/pkg.bundle/p" + std::to_string(10 + index), 40 + index);
  }
  tree.node("/r/pkg.bundle").allocatedBytes = 1250;
  const DiskMapPresentation presentation = present(tree.snapshot(), "/r");
  const DiskMapEntry& app = lookUp(presentation, "/r/Foo.APP");
  EXPECT_EQ(app.symbol(), "app.fill");
  EXPECT_TRUE(app.childrenEntries.empty());
  EXPECT_EQ(app.preview.size(), 1u);
  const DiskMapEntry& file = lookUp(presentation, "/r/x.app");
  EXPECT_EQ(file.symbol(), "doc.fill");
  EXPECT_TRUE(file.preview.empty());
  EXPECT_EQ(lookUp(presentation, "/r/l").symbol(), "link");
  const DiskMapEntry& bundle = lookUp(presentation, "/r/pkg.bundle");
  EXPECT_EQ(bundle.symbol(), "folder.fill");
  // Twelve is the limit with the remainder included: the eleven largest files, 69 down to 59
  // bytes, and one entry for the other nineteen.
  ASSERT_EQ(bundle.preview.size(), 12u);
  EXPECT_EQ(bundle.preview[0].id, "/r/pkg.bundle/p39");
  EXPECT_EQ(bundle.preview[11].id, "__remainder__");
  double remainder = 0;
  // Adds the files of 40 to 58 bytes, 931 in all. The remainder comes from the files themselves;
  // taking the eleven shown, 704 bytes, from the folder's 1250 would give 546.
  for (int bytes = 40; bytes < 59; ++bytes) {
    remainder += bytes;
  }
  EXPECT_EQ(bundle.preview[11].weight, remainder);

  DiskMapEntry synthetic;
  synthetic.isSystemUnaccounted = true;
  EXPECT_EQ(synthetic.symbol(), "lock.doc");
  // The flags are cleared between cases, since one left over could decide the next symbol.
  synthetic = {};
  synthetic.isMetadata = true;
  EXPECT_EQ(synthetic.symbol(), "internaldrive");
  // Set on top of the metadata flag, which stays on, so the small files symbol has to win over the
  // metadata one.
  synthetic.usesSmallFilesTitle = true;
  EXPECT_EQ(synthetic.symbol(), "doc.on.doc");
  synthetic = {};
  synthetic.groupedCount = 3;
  EXPECT_EQ(synthetic.symbol(), "square.grid.2x2");
}

// Every entry of every depth, in the order the tree is read.
void collect(const std::vector<DiskMapEntry>& entries, std::vector<const DiskMapEntry*>& into) {
  for (const DiskMapEntry& entry : entries) {
    into.push_back(&entry);
    // The recursion follows the push, so a parent comes before its children and the last top-level
    // entry, when it has none, ends the list.
    collect(entry.childrenEntries, into);
  }
}

TEST(DiskMapPresentationTests, TheLookupFindsEveryDepthInTheTreeItselfAndInACopy) {
  // Nine entries are expected: a, j and the unaccounted space at depth 0, b and i at 1, c and h at
  // 2, d and g at 3. The file f would be at depth 4, so d stays closed.
  DiskMapSnapshotBuilder tree("/r", 10'000);
  tree.folder("/r/a", 6000).folder("/r/a/b", 3000).folder("/r/a/b/c", 2000);
  tree.folder("/r/a/b/c/d", 1500).file("/r/a/b/c/d/f", 1500).file("/r/a/b/c/g", 500);
  tree.file("/r/a/b/h", 1000).file("/r/a/i", 3000).file("/r/j", 4000);
  const DiskMapPresentation presentation = present(tree.snapshot(), "/r", 500);
  std::vector<const DiskMapEntry*> all;
  collect(presentation.entries(), all);
  ASSERT_GE(all.size(), 9u);
  EXPECT_EQ(presentation.entryCount(), all.size());
  EXPECT_EQ(all.back()->depth, 0);
  std::vector<int> depths;
  for (const DiskMapEntry* entry : all) {
    SCOPED_TRACE(entry->id);
    // The tree's own entry, not a copy of it.
    EXPECT_EQ(presentation.entry(entry->id), entry);
    depths.push_back(entry->depth);
  }
  EXPECT_EQ(*std::max_element(depths.begin(), depths.end()), 3);
  EXPECT_EQ(presentation.entry("/r/a/b/c/d/f"), nullptr) << "closed at the fourth level";
  EXPECT_EQ(presentation.entry("/r/zz"), nullptr);
  EXPECT_EQ(presentation.entry(""), nullptr);

  // The original stays alive on purpose. A lookup that carried over pointers from it would still
  // return readable entries with the right ids, and comparing addresses is what exposes them.
  const DiskMapPresentation copy = presentation;
  EXPECT_EQ(copy, presentation);
  std::vector<const DiskMapEntry*> copied;
  collect(copy.entries(), copied);
  ASSERT_EQ(copied.size(), all.size());
  for (std::size_t index = 0; index < copied.size(); ++index) {
    EXPECT_EQ(copy.entry(copied[index]->id), copied[index]);
  }
}

TEST(DiskMapPresentationTests, AChildNamedLikeTheGroupingEntryYieldsToIt) {
  DiskMapSnapshotBuilder tree("/r", 10'000);
  // The file named "#other" takes one of the 32 visible places, which leaves 31 for the small
  // files and groups 9 of the 40. Both it and the grouping entry then have the id /r/a/#other.
  tree.folder("/r/a", 10'000).file("/r/a/#other", 5000);
  for (int index = 0; index < 40; ++index) {
    tree.file("/r/a/f" + std::to_string(10 + index), 125);
  }
  const DiskMapPresentation presentation = present(tree.snapshot(), "/r");
  const DiskMapEntry& a = lookUp(presentation, "/r/a");
  EXPECT_EQ(a.childrenEntries.front().id, "/r/a/#other");
  EXPECT_TRUE(a.childrenEntries.front().node);
  EXPECT_EQ(a.childrenEntries.back().id, "/r/a/#other");
  // The tree keeps both entries, but the lookup by id returns the grouping one, recognised by its
  // missing node and its count of 9.
  const DiskMapEntry& recorded = lookUp(presentation, "/r/a/#other");
  EXPECT_FALSE(recorded.node);
  EXPECT_EQ(recorded.groupedCount, 9);
}

TEST(DiskMapPresentationTests, SyntheticTitlesInBothLanguages) {
  testing::LanguageFixture language(testing::builtInTables());
  DiskMapEntry other;
  other.groupedCount = 44;
  DiskMapEntry metadata;
  metadata.isMetadata = true;
  // Copied from the metadata entry, so both flags are set and the title has to prefer the small
  // files.
  DiskMapEntry small = metadata;
  small.usesSmallFilesTitle = true;
  DiskMapEntry unaccounted;
  unaccounted.isSystemUnaccounted = true;
  DiskMapEntry root;
  // The root path has no last component to serve as a name, so the title is the path itself.
  root.node = DiskUsageNode{.path = "/"};
  EXPECT_EQ(DiskMapEntryL10n::title(other, language.localizer), "44 Smaller Items");
  EXPECT_EQ(DiskMapEntryL10n::otherTitle(1, language.localizer), "1 Smaller Item");
  EXPECT_EQ(DiskMapEntryL10n::title(metadata, language.localizer), "Folder Metadata");
  EXPECT_EQ(DiskMapEntryL10n::title(small, language.localizer), "Small Files");
  EXPECT_EQ(DiskMapEntryL10n::title(unaccounted, language.localizer), "System & Unscanned Space");
  EXPECT_EQ(DiskMapEntryL10n::title(root, language.localizer), "/");
  // The same entries are titled again after the switch, which shows that they hold no text in a
  // fixed language.
  language.setLanguage("zh-Hans");
  EXPECT_EQ(DiskMapEntryL10n::title(other, language.localizer), "其他 44 项");
  EXPECT_EQ(DiskMapEntryL10n::title(metadata, language.localizer), "文件夹元数据");
  EXPECT_EQ(DiskMapEntryL10n::title(small, language.localizer), "小文件");
  EXPECT_EQ(DiskMapEntryL10n::title(unaccounted, language.localizer), "系统与未扫描空间");
}

}  // namespace
}  // namespace corvane
