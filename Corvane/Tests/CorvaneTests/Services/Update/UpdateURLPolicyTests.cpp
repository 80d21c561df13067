// Which archive addresses the update control accepts, encoded forms included, and the two fixed
// addresses on the update host.
#include <memory>

#include <gtest/gtest.h>

#include "App/ShellCommandsObject.hpp"
#include "Services/Update/AppUpdateController.hpp"
#include "Services/Update/UpdateURLPolicy.hpp"

namespace corvane {
namespace {

constexpr const char* updateHost = "updates.corvane.test";

TEST(UpdateURLPolicyTests, AcceptsOnlyArchivesDirectlyUnderTheReleasesPath) {
  struct Case {
    const char* url;
    bool accepted;
  };
  const Case cases[] = {
      {"https://updates.corvane.test/corvane/releases/App-2.0.DMG", true},
      {"https://updates.corvane.test/corvane/releases/app.zip", true},
      {"https://UPDATES.corvane.test/corvane/releases/app.zip", true},
      {"https://updates.corvane.test/corvane/releases/app.zip?x=1#y", true},
      {"https://updates.corvane.test/corvane/releases/Corvane%202.0.zip", true},
      {"http://updates.corvane.test/corvane/releases/app.zip", false},
      {"https://updates.corvane.test:443/corvane/releases/app.zip", false},
      {"https://user@updates.corvane.test/corvane/releases/app.zip", false},
      {"https://user:secret@updates.corvane.test/corvane/releases/app.zip", false},
      {"https://updates.corvane.test/corvane/releases/", false},
      {"https://updates.corvane.test/corvane/releases/beta/app.zip", false},
      {"https://updates.corvane.test/corvane/releases/../app.zip", false},
      {"https://updates.corvane.test/corvane/releases//app.zip", false},
      {"https://updates.corvane.test/corvane/releases/app.tar.gz", false},
      {"https://other.corvane.test/corvane/releases/app.zip", false},
      {"https://updates.corvane.test.evil.test/corvane/releases/app.zip", false},
      {"/corvane/releases/app.zip", false},
      {"", false},
      // Encoded forms are judged decoded too.
      {"https://updates.corvane.test/corvane/releases/%2E%2E%2Fapp.zip", false},
      {"https://updates.corvane.test/corvane/releases/%2e%2e/app.zip", false},
      {"https://updates.corvane.test/corvane/releases/beta%2Fapp.zip", false},
      {"https://updates.corvane.test/corvane/releases/%2Fapp.zip", false},
      {"https://updates.corvane.test/corvane/releases/..%5Capp.zip", false},
      {"https://updates.corvane.test/corvane/releases/a%5Cb.zip", false},
      {"https://updates.corvane.test/corvane/releases/a%0Ab.zip", false},
      {"https://updates.corvane.test/corvane/releases/a%00.zip", false},
      {"https://updates.corvane.test/corvane/releases/app%2Ezip", false},
      {"https://updates.corvane.test/corvane/releases/app%zz.zip", false},
      {"https://updates.corvane.test/corvane/releases/app.zip%", false},
      {"https://updates.corvane.test/corvane/releases/app.zip%2", false},
      {"https://updates.corvane.test/corvane%2Freleases/app.zip", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpdateURLPolicy::isOfficialUpdateURL(c.url, updateHost), c.accepted) << c.url;
  }
  EXPECT_FALSE(UpdateURLPolicy::isOfficialUpdateURL(
      "https://updates.corvane.test/corvane/releases/app.zip", ""));
}

TEST(UpdateURLPolicyTests, TheFixedAddressesNeedAHost) {
  EXPECT_EQ(UpdateURLPolicy::websiteURL(updateHost), "https://updates.corvane.test/corvane/");
  EXPECT_EQ(UpdateURLPolicy::feedURL(updateHost),
            "https://updates.corvane.test/corvane/releases/appcast.xml");
  EXPECT_EQ(UpdateURLPolicy::websiteURL(""), "");
  EXPECT_EQ(UpdateURLPolicy::feedURL(""), "");
}

// The test build names no update host: it is a development build, and the window menu and the
// palette offer no web site.
TEST(UpdateURLPolicyTests, ABuildWithoutAHostOffersNoWebSiteAndNeverUpdates) {
  ASSERT_EQ(AppUpdateController::officialHost(), "");
  EXPECT_FALSE(AppUpdateController::isProductionBuildConfigured());
  EXPECT_EQ(AppUpdateController::officialWebsiteURL(), "");
  const std::unique_ptr<ShellCommandsObject> commands(
      ShellCommandsObject::create(nullptr, nullptr));
  EXPECT_TRUE(commands->websiteURL().isEmpty());
}

}  // namespace
}  // namespace corvane
