/*
 * Decides which users the helper will act for, by turning a user ID into a caller with a home
 * directory or refusing it. The user database is passed in as a function, so a test can pair a
 * real folder with whatever entry it likes. A caller is accepted only if the ID, the entry, the
 * spelling of the home and the folder on disk all hold; each refusal gives the same code. The
 * fixtures hand folders to another user with chown, which on Linux takes root's privileges.
 */
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>
#include <UninstallHelperIPC/UninstallHelperCaller.hpp>

namespace corvane {
namespace {

constexpr std::uint32_t user = testing::UnprivilegedChild::uid;

// A user database of one entry: `user` with the home `home`.
UninstallHelperCaller::UserLookup database(std::optional<std::string> home,
                                           std::uint32_t entryUid = user) {
  // The home is captured by value, since the returned function outlives this call. The record's ID
  // is separate from the one asked for, so a database can answer with somebody else's entry.
  return [home, entryUid](std::uint32_t uid) -> std::optional<UninstallHelperCaller::UserRecord> {
    if (uid != user) {
      return std::nullopt;
    }
    return UninstallHelperCaller::UserRecord{entryUid, home};
  };
}

// A home folder of `user`, private to it, below a folder anyone can pass.
struct HomeFixture {
  // Must stay declared before home: members are initialised in declaration order, and home is made
  // inside this directory.
  testing::TemporaryDirectory root;
  std::string home;

  HomeFixture() : home(root.makeFolder("home", 0700)) {
    ::chmod(root.path().c_str(), 0755);
    // Ownership is part of what is tested, so a failed chown is reported here and not only as a
    // puzzling refusal later.
    EXPECT_EQ(::chown(home.c_str(), user, user), 0);
  }
};

TEST(UninstallHelperCallerTests, AUserWithAPrivateLocalHomeIsTheCaller) {
  const HomeFixture fixture;
  const auto caller = UninstallHelperCaller::from(user, database(fixture.home));
  ASSERT_TRUE(caller.hasValue());
  EXPECT_EQ(caller->userUID, user);
  EXPECT_EQ(caller->homeDirectory, fixture.home);
}

// One way to be refused. The uid is the one that calls, entryUid the one its database record
// carries; they differ from the norm only where the case is about them.
struct RefusedCase {
  const char* name;
  std::uint32_t uid;
  // The entry's home given the fixture; it may change the fixture first.
  std::function<std::optional<std::string>(const HomeFixture&)> home;
  std::uint32_t entryUid = user;
};

TEST(UninstallHelperCallerTests, EveryOtherCallerIsRefused) {
  // Hands back the good home unchanged, so the cases using it can fail only on the user ID or the
  // entry.
  const auto same = [](const HomeFixture& at) { return std::optional<std::string>(at.home); };
  // Several homes are refused for their spelling alone. With a slash added at the end or the
  // front, the path still leads to the very folder the test above accepts, so a check that only
  // opened the folder would let it through.
  const std::vector<RefusedCase> cases = {
      {"root", 0, same},
      {"the no-user id", 0xFFFFFFFF, same},
      {"a user without an entry", user + 1, same},
      {"an entry of another user", user, same, user + 1},
      {"an entry without a home", user, [](const HomeFixture&) { return std::nullopt; }},
      {"a home that is not UTF-8", user,
       [](const HomeFixture& at) { return std::optional<std::string>(at.home + "\xff"); }},
      {"the root folder", user, [](const HomeFixture&) { return std::optional<std::string>("/"); }},
      {"a relative home", user,
       [](const HomeFixture&) { return std::optional<std::string>("home/user"); }},
      {"a home ending in a slash", user,
       [](const HomeFixture& at) { return std::optional<std::string>(at.home + "/"); }},
      {"a home beginning with two slashes", user,
       [](const HomeFixture& at) { return std::optional<std::string>("/" + at.home); }},
      {"an empty piece", user,
       [](const HomeFixture& at) { return std::optional<std::string>(at.root.path() + "//home"); }},
      {"a dot piece", user,
       [](const HomeFixture& at) {
         return std::optional<std::string>(at.root.path() + "/./home");
       }},
      {"a control character", user,
       [](const HomeFixture& at) { return std::optional<std::string>(at.home + "\n"); }},
      {"a format character", user,
       [](const HomeFixture& at) { return std::optional<std::string>(at.home + "\u200B"); }},
      {"a link to the home", user,
       [](const HomeFixture& at) {
         // The link leads to a home that would pass by its own path; it is refused because the
         // last piece is a link.
         const std::string link = at.root.makeLink("link", at.home);
         return std::optional<std::string>(link);
       }},
      {"a home through a linked folder", user,
       [](const HomeFixture& at) {
         // Here the link is in the middle and leads back to the fixture's root, so looking only at
         // the last piece of the path would miss it.
         at.root.makeLink("linked", at.root.path());
         return std::optional<std::string>(at.root.path() + "/linked/home");
       }},
      {"a missing home", user,
       [](const HomeFixture& at) { return std::optional<std::string>(at.home + "-gone"); }},
      {"a file", user,
       [](const HomeFixture& at) {
         return std::optional<std::string>(at.root.writeFile("file", "", 0600));
       }},
      {"another user's folder", user,
       [](const HomeFixture& at) {
         // The result is stored because chown may be declared to warn when it is ignored.
         [[maybe_unused]] int changed = ::chown(at.home.c_str(), 0, 0);
         return std::optional<std::string>(at.home);
       }},
      {"a folder others can write to", user,
       [](const HomeFixture& at) {
         ::chmod(at.home.c_str(), 0777);
         // The owner is still right; the mode alone, 0777, makes the folder unfit, as any user
         // could change what is in it.
         return std::optional<std::string>(at.home);
       }},
  };
  for (const RefusedCase& testCase : cases) {
    // A new fixture for every case, because some cases change the owner or mode of the home or put
    // links beside it.
    const HomeFixture fixture;
    // Has to run before from, since the function may alter the folder as well as name it.
    const std::optional<std::string> home = testCase.home(fixture);
    const auto caller =
        UninstallHelperCaller::from(testCase.uid, database(home, testCase.entryUid));
    // Asserted, not just expected, because error() is read next and makes sense only for a
    // refusal.
    ASSERT_FALSE(caller.hasValue()) << testCase.name;
    EXPECT_EQ(caller.error().code, "uninstall_helper_caller_invalid") << testCase.name;
  }
}

TEST(UninstallHelperCallerTests, NetworkAndFuseFileSystemsAreNotLocal) {
  // These are the type numbers statfs reports. In the last row 0xFF534D42 held in a signed 32-bit
  // word is -11317950 and widens to 0xFFFFFFFFFF534D42, so a plain 64-bit comparison with the CIFS
  // number would miss it.
  const std::vector<std::pair<std::int64_t, bool>> types = {
      {0xEF53, true},                                  // ext4
      {0x01021994, true},                              // tmpfs
      {0x9123683E, true},                              // btrfs
      {0x6969, false},                                 // NFS
      {0xFF534D42, false},                             // CIFS
      {0xFE534D42, false},                             // SMB2
      {0x65735546, false},                             // FUSE
      {0x01021997, false},                             // 9P
      {static_cast<std::int32_t>(0xFF534D42), false},  // CIFS reported as a signed word
  };
  for (const auto& [type, local] : types) {
    EXPECT_EQ(UninstallHelperCaller::isLocalFileSystemType(type), local) << std::hex << type;
  }
}

TEST(UninstallHelperCallerTests, TheSystemDatabaseKnowsTheUnprivilegedUserAndNoUnknownOne) {
  // Reads the machine's own user database, so it depends on an entry for the unprivileged user and
  // on none for 0xFFFFFFF0.
  const auto nobody = UninstallHelperCaller::lookUpSystemUser(user);
  ASSERT_TRUE(nobody.has_value());
  EXPECT_EQ(nobody->uid, user);
  EXPECT_TRUE(nobody->homeDirectory.has_value());
  EXPECT_FALSE(UninstallHelperCaller::lookUpSystemUser(0xFFFFFFF0).has_value());
  // Its real home (/nonexistent on Debian) is no home the helper acts in.
  EXPECT_FALSE(UninstallHelperCaller::from(user, UninstallHelperCaller::lookUpSystemUser));
}

}  // namespace
}  // namespace corvane
