// The in-app file preview: what it reads and what it refuses.
#include <QColor>
#include <QImage>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Views/Cleanup/CleanupFilePreview.hpp"

namespace corvane {
namespace {

using Preview = CleanupFilePreview;

// Exercises the preview reader on real files made in a temporary folder. Each test creates its
// files first, turns their paths into Qt strings with this helper, and compares the returned
// value's status, kind and content. Status says whether the path could be previewed, while kind
// says what was found there, so a binary file can be shown as a kind without text. The optional
// second argument of the reader caps the bytes it reads.
QString at(const testing::TemporaryDirectory& root, const std::string& name) {
  return QString::fromStdString(root / name);
}

TEST(CleanupFilePreviewTests, TextAndImagesAreShownAndOtherFilesOnlyNamed) {
  const testing::TemporaryDirectory root;
  ASSERT_TRUE(FileSystem::writeAtomically(root / "notes.txt", "héllo\nworld").hasValue());
  // The explicit length keeps the zero byte; without it the string would end at "a" and the file
  // would be plain text.
  ASSERT_TRUE(FileSystem::writeAtomically(root / "blob.bin", std::string("a\0b", 3)).hasValue());
  QImage picture(3, 2, QImage::Format_RGB32);
  picture.fill(QColor(Qt::red));
  ASSERT_TRUE(picture.save(at(root, "picture.png"), "PNG"));

  const Preview text = Preview::read(at(root, "notes.txt"));
  EXPECT_EQ(text.status, Preview::Status::shown);
  EXPECT_EQ(text.kind, Preview::Kind::text);
  EXPECT_EQ(text.text, QStringLiteral("héllo\nworld"));
  // Size counts bytes, not characters: "é" takes two in UTF-8, so the 11 characters make 6 + 1 + 5
  // = 12.
  EXPECT_EQ(text.size, 12);
  EXPECT_EQ(text.name, QStringLiteral("notes.txt"));

  const Preview image = Preview::read(at(root, "picture.png"));
  EXPECT_EQ(image.kind, Preview::Kind::image);
  EXPECT_EQ(image.image.size(), QSize(3, 2));

  const Preview binary = Preview::read(at(root, "blob.bin"));
  EXPECT_EQ(binary.status, Preview::Status::shown);
  EXPECT_EQ(binary.kind, Preview::Kind::other);
  EXPECT_TRUE(binary.text.isEmpty());
}

TEST(CleanupFilePreviewTests, ReadsNoMoreThanTheLimitAndSaysSo) {
  const testing::TemporaryDirectory root;
  ASSERT_TRUE(FileSystem::writeAtomically(root / "long.txt", std::string(100, 'x')).hasValue());
  // A two-byte character cut by the limit still reads as text.
  ASSERT_TRUE(FileSystem::writeAtomically(root / "cut.txt", "abé").hasValue());

  const Preview long_ = Preview::read(at(root, "long.txt"), 10);
  EXPECT_TRUE(long_.truncated);
  EXPECT_EQ(long_.text, QString(10, QLatin1Char('x')));
  // The size remains that of the whole file, 100, although just 10 bytes were read.
  EXPECT_EQ(long_.size, 100);

  // "abé" is four bytes, so a limit of 3 stops after the first half of "é". Treating that
  // incomplete tail as invalid text would turn the file into the other kind.
  const Preview cut = Preview::read(at(root, "cut.txt"), 3);
  EXPECT_EQ(cut.kind, Preview::Kind::text);
  EXPECT_TRUE(cut.truncated);
}

TEST(CleanupFilePreviewTests, LinksFoldersAndPipesAreNeverRead) {
  const testing::TemporaryDirectory root;
  ASSERT_TRUE(FileSystem::writeAtomically(root / "target.txt", "secret").hasValue());
  // The target is an ordinary readable text file, so a shown status or any text would mean the
  // link had been followed.
  ASSERT_EQ(::symlink((root / "target.txt").c_str(), (root / "link.txt").c_str()), 0);
  root.makeFolder("folder");
  // Opening a FIFO without a writer would block; the preview must come back at once.
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);

  const Preview link = Preview::read(at(root, "link.txt"));
  EXPECT_NE(link.status, Preview::Status::shown);
  EXPECT_TRUE(link.text.isEmpty());

  const Preview folder = Preview::read(at(root, "folder"));
  EXPECT_EQ(folder.status, Preview::Status::notRegular);
  EXPECT_EQ(folder.kind, Preview::Kind::folder);

  const Preview pipe = Preview::read(at(root, "pipe"));
  EXPECT_EQ(pipe.status, Preview::Status::notRegular);

  // A missing path is told apart from one that exists but is not a regular file.
  EXPECT_EQ(Preview::read(at(root, "missing")).status, Preview::Status::unreadable);
}

}  // namespace
}  // namespace corvane
