/*
 * Builds application bundles on disk, sound ones and ones with a single flaw, and checks how
 * FileOperations::validateApplication judges them. The small helpers derive each flawed property
 * list from a complete one, and the table in bundleCases pairs a builder with the expected
 * failure, or with nothing when the bundle passes. The first test gives every case its own
 * temporary directory, opens that directory and passes the descriptor together with the bundle's
 * name. Bundles come in two layouts: Contents/Info.plist, and a mobile application reached through
 * the link WrappedBundle. The second test covers a bundle that cannot be opened itself.
 */
#include <cerrno>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <TestSupport/PropertyListFixtures.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <UninstallHelperCore/FileOperations.hpp>

#include "HelperFixtures.hpp"

namespace corvane {
namespace {

using testing::TemporaryDirectory;
using Failure = UninstallCoreFailure;

std::string xml(const PropertyValue::Dictionary& info) {
  return PropertyList::serialize(PropertyValue(info), PropertyList::Format::xml).value();
}

// A complete list that passes as it stands; the wrapped cases change one entry or the link, so a
// refusal can be traced to that change. The program name must match the file that writeWrapped
// creates.
PropertyValue::Dictionary mobileInfo() {
  return PropertyValue::Dictionary{
      {"CFBundleIdentifier", PropertyValue("org.example.Game")},
      {"CFBundlePackageType", PropertyValue("APPL")},
      {"CFBundleSupportedPlatforms", PropertyValue(std::vector<std::string>{"iPhoneOS"})},
      {"CFBundleExecutable", PropertyValue("Game")}};
}

// Takes the dictionary by value, so the caller's stays whole. Erasing a key that is not there does
// nothing, and a misspelt key would leave a valid bundle.
PropertyValue::Dictionary without(PropertyValue::Dictionary info, const std::string& key) {
  info.erase(key);
  return info;
}

PropertyValue::Dictionary with(PropertyValue::Dictionary info, const std::string& key,
                               PropertyValue value) {
  // Adds the key or replaces its value, so the same helper serves for both.
  info[key] = std::move(value);
  return info;
}

// A wrapped mobile application: "Wrapper/Game.app" with `info` at its top and its program, and
// the link "WrappedBundle" reading `link`.
void writeWrapped(const TemporaryDirectory& root, const std::string& bundle,
                  const PropertyValue::Dictionary& info,
                  const std::string& link = "Wrapper/Game.app") {
  root.writeFile(bundle + "/Wrapper/Game.app/Info.plist", xml(info));
  // The program is written as "Game" whatever `info` names, which lets a case name a program that
  // does not exist.
  root.writeFile(bundle + "/Wrapper/Game.app/Game", "#!/bin/sh\n", 0755);
  // The text is stored as given and may point nowhere; several cases depend on that.
  root.makeLink(bundle + "/WrappedBundle", link);
}

struct Case {
  std::string name;
  // Receives the directory and the bundle's name relative to it, and may put other items beside
  // the bundle.
  std::function<void(const TemporaryDirectory&, const std::string&)> build;
  std::optional<Failure> expected;  // nothing: the bundle may be moved
};

const std::optional<Failure> passes;
const Failure invalid = Failure::plain(Failure::applicationMetadataInvalid);
const Failure protectedBundle = Failure::plain(Failure::protectedApplication);
// The errno is part of the expectation: it tells a missing item (ENOENT) from a link or file in a
// folder's place (ENOTDIR).
Failure unavailable(int errorNumber) {
  return Failure::posix(Failure::applicationMetadataUnavailable, errorNumber);
}

void ordinary(const TemporaryDirectory& root, const std::string& name,
              const PropertyValue::Dictionary& info,
              PropertyList::Format format = PropertyList::Format::xml) {
  testing::writeBundle(root.path(), name, info, format);
}

// Writes the bytes unchecked, for lists that the serializer would not produce.
void infoBytes(const TemporaryDirectory& root, const std::string& name, const std::string& bytes) {
  root.writeFile(name + "/Contents/Info.plist", bytes);
}

std::vector<Case> bundleCases() {
  // The inner lambda copies the identifier because it is stored in the table and runs long after
  // this call. The identifiers used with it show that letter case is ignored and that a prefix
  // counts up to a dot: "zir.oruziru.rod" and "Zir.Oruziru.Rod.x" are protected,
  // "zir.oruziru.rodent" is not.
  const auto identified = [](std::string identifier) {
    return [identifier](const TemporaryDirectory& root, const std::string& name) {
      ordinary(root, name, testing::applicationInfo(identifier));
    };
  };
  return {
      {"ordinary", identified("org.example.Viewer"), passes},
      {"binary list",
       [](const TemporaryDirectory& root, const std::string& name) {
         ordinary(root, name, testing::applicationInfo("org.example.Viewer"),
                  PropertyList::Format::binary);
       },
       passes},
      {"no program named",
       [](const TemporaryDirectory& root, const std::string& name) {
         // An ordinary bundle passes without a named program, whereas a wrapped one is refused for
         // the same gap.
         ordinary(root, name, without(testing::applicationInfo("a.b"), "CFBundleExecutable"));
       },
       passes},
      {"apple in capitals", identified("COM.APPLE.X"), protectedBundle},
      {"product in mixed case", identified("Zir.Oruziru.Rod.x"), protectedBundle},
      {"product itself", identified("zir.oruziru.rod"), protectedBundle},
      {"product's old prefix", identified("com.corvane.Helper"), protectedBundle},
      {"only a similar name", identified("zir.oruziru.rodent"), passes},
      {"no identifier",
       [](const TemporaryDirectory& root, const std::string& name) {
         ordinary(root, name, without(testing::applicationInfo("a.b"), "CFBundleIdentifier"));
       },
       invalid},
      {"empty identifier", identified(""), invalid},
      {"identifier not a text",
       [](const TemporaryDirectory& root, const std::string& name) {
         ordinary(root, name, with(testing::applicationInfo("a.b"), "CFBundleIdentifier", 42));
       },
       invalid},
      {"linked Contents",
       [](const TemporaryDirectory& root, const std::string& name) {
         // The linked Contents belongs to a valid bundle, so the link alone is the reason for the
         // refusal. Linux answers ENOTDIR when a link is opened with both O_DIRECTORY and
         // O_NOFOLLOW.
         ordinary(root, "Elsewhere.app", testing::applicationInfo("org.example.Viewer"));
         root.makeFolder(name);
         root.makeLink(name + "/Contents", root / "Elsewhere.app/Contents");
       },
       unavailable(ENOTDIR)},
      {"Contents a file",
       [](const TemporaryDirectory& root, const std::string& name) {
         root.writeFile(name + "/Contents", "x");
       },
       unavailable(ENOTDIR)},
      {"no Contents and no link",
       [](const TemporaryDirectory& root, const std::string& name) { root.makeFolder(name); },
       unavailable(ENOENT)},
      {"Info.plist of 0 bytes",
       [](const TemporaryDirectory& root, const std::string& name) { infoBytes(root, name, ""); },
       invalid},
      {"Info.plist of 1 MiB + 1",
       [](const TemporaryDirectory& root, const std::string& name) {
         const std::string text = xml(testing::applicationInfo("a.b"));
         // Pads a valid list with spaces to 1048577 bytes, one more than 1 MiB; a text of 400
         // bytes gets 1048177 of them. White space after the root element keeps the XML well
         // formed, so the size is what gets it refused.
         infoBytes(root, name, text + std::string(1048577 - text.size(), ' '));
       },
       invalid},
      {"Info.plist a link",
       [](const TemporaryDirectory& root, const std::string& name) {
         // The target is a valid list, so it is the link that is refused. For a file opened with
         // O_NOFOLLOW the errno is ELOOP, unlike the linked Contents above.
         const std::string real =
             root.writeFile("real.plist", xml(testing::applicationInfo("a.b")));
         root.makeFolder(name + "/Contents");
         root.makeLink(name + "/Contents/Info.plist", real);
       },
       unavailable(ELOOP)},
      {"Info.plist a folder",
       [](const TemporaryDirectory& root, const std::string& name) {
         // A folder can be opened for reading, so the expected failure is the plain one without an
         // errno.
         root.makeFolder(name + "/Contents/Info.plist");
       },
       invalid},
      {"Info.plist not a list",
       [](const TemporaryDirectory& root, const std::string& name) {
         infoBytes(root, name, "CFBundleIdentifier = org.example;");
       },
       invalid},
      {"Info.plist whose shared references expand to millions of nodes",
       [](const TemporaryDirectory& root, const std::string& name) {
         // A limit on the file's size does not bound this: an object referenced twice is stored
         // once but visited twice.
         infoBytes(root, name, testing::sharedReferencePropertyList(24));
       },
       invalid},
      {"Info.plist an array",
       [](const TemporaryDirectory& root, const std::string& name) {
         // Well formed, but the top of the list is not a dictionary and so has no keys to look up.
         infoBytes(root, name,
                   PropertyList::serialize(PropertyValue(std::vector<std::string>{"a"}),
                                           PropertyList::Format::binary)
                       .value());
       },
       invalid},
      {"wrapped",
       [](const TemporaryDirectory& root, const std::string& name) {
         writeWrapped(root, name, mobileInfo());
       },
       passes},
      {"wrapped without a program",
       [](const TemporaryDirectory& root, const std::string& name) {
         writeWrapped(root, name, without(mobileInfo(), "CFBundleExecutable"));
       },
       invalid},
      {"wrapped program missing",
       [](const TemporaryDirectory& root, const std::string& name) {
         // The file "Game" is still there; ENOENT is about the program that the list names.
         writeWrapped(root, name, with(mobileInfo(), "CFBundleExecutable", "Gone"));
       },
       unavailable(ENOENT)},
      {"wrapped program a folder",
       [](const TemporaryDirectory& root, const std::string& name) {
         writeWrapped(root, name, with(mobileInfo(), "CFBundleExecutable", "Folder"));
         root.makeFolder(name + "/Wrapper/Game.app/Folder");
       },
       invalid},
      {"wrapped for two platforms",
       [](const TemporaryDirectory& root, const std::string& name) {
         // The list does contain "iPhoneOS", yet the second platform is enough for a refusal.
         writeWrapped(root, name,
                      with(mobileInfo(), "CFBundleSupportedPlatforms",
                           PropertyValue(std::vector<std::string>{"iPhoneOS", "MacOSX"})));
       },
       invalid},
      {"wrapped framework",
       [](const TemporaryDirectory& root, const std::string& name) {
         writeWrapped(root, name, with(mobileInfo(), "CFBundlePackageType", "FMWK"));
       },
       invalid},
      {"wrapped Apple bundle",
       [](const TemporaryDirectory& root, const std::string& name) {
         // Protected identifiers are refused in this layout too, so wrapping a bundle does not get
         // it past that rule.
         writeWrapped(root, name, with(mobileInfo(), "CFBundleIdentifier", "com.apple.Game"));
       },
       protectedBundle},
      {"wrapped link with a leading slash",
       [](const TemporaryDirectory& root, const std::string& name) {
         writeWrapped(root, name, mobileInfo(), "/Wrapper/Game.app");
       },
       invalid},
      {"wrapped link with an empty part",
       [](const TemporaryDirectory& root, const std::string& name) {
         // As a path this would lead to the same folder, since POSIX treats repeated slashes as
         // one; the refusal is about the link's text.
         writeWrapped(root, name, mobileInfo(), "Wrapper//Game.app");
       },
       invalid},
      {"wrapped link into another folder",
       [](const TemporaryDirectory& root, const std::string& name) {
         // The target does not exist, yet invalid is expected and not ENOENT: the text is judged
         // before the target is looked up.
         writeWrapped(root, name, mobileInfo(), "Payload/Game.app");
       },
       invalid},
      {"wrapped link to a short name",
       [](const TemporaryDirectory& root, const std::string& name) {
         writeWrapped(root, name, mobileInfo(), "Wrapper/.app");
       },
       invalid},
      {"wrapped link to a missing bundle",
       [](const TemporaryDirectory& root, const std::string& name) {
         // The text has the accepted form, so the lookup takes place and fails with ENOENT.
         writeWrapped(root, name, mobileInfo(), "Wrapper/Other.app");
       },
       unavailable(ENOENT)},
      {"WrappedBundle not a link",
       [](const TemporaryDirectory& root, const std::string& name) {
         // Holds the right text but as a regular file; readlink answers EINVAL for anything that
         // is not a link.
         root.writeFile(name + "/WrappedBundle", "Wrapper/Game.app");
       },
       unavailable(EINVAL)},
  };
}

TEST(ApplicationChecksTests, OnlyABundleWithReadableMetadataAndAnOrdinaryIdentifierPasses) {
  for (const Case& entry : bundleCases()) {
    // A new directory per case keeps items such as "Elsewhere.app" and "real.plist" away from the
    // next one.
    const TemporaryDirectory root;
    const std::string name = "Subject.app";
    entry.build(root, name);
    const UniqueFd folder(::open(root.path().c_str(), FileOperations::directoryFlags));
    const CoreStatus checked = FileOperations::validateApplication(folder.get(), name);
    if (!entry.expected) {
      // The streamed error is evaluated only when the expectation fails, that is, when there is an
      // error to read.
      EXPECT_TRUE(checked.hasValue()) << entry.name << ": " << checked.error().code;
    } else {
      // An assertion, because the next line reads the error; a bundle that passes wrongly ends the
      // whole test here.
      ASSERT_FALSE(checked.hasValue()) << entry.name;
      EXPECT_EQ(checked.error(), *entry.expected) << entry.name;
    }
  }
}

TEST(ApplicationChecksTests, TheBundleItselfMissingOrLinkedIsAFailedOpen) {
  const TemporaryDirectory root;
  // A bundle that would pass under its own name, so the refusal of "Linked.app" comes from the
  // link.
  testing::writeBundle(root.path(), "Real.app", testing::applicationInfo("org.example.Viewer"));
  root.makeLink("Linked.app", root / "Real.app");
  const UniqueFd folder(::open(root.path().c_str(), FileOperations::directoryFlags));
  // The errno is the one expected for a linked Contents, but the code is openFailed: the bundle's
  // own folder is opened before any metadata is looked for.
  EXPECT_EQ(FileOperations::validateApplication(folder.get(), "Linked.app").error(),
            Failure::posix(Failure::openFailed, ENOTDIR));
  EXPECT_EQ(FileOperations::validateApplication(folder.get(), "Gone.app").error(),
            Failure::posix(Failure::openFailed, ENOENT));
}

}  // namespace
}  // namespace corvane
