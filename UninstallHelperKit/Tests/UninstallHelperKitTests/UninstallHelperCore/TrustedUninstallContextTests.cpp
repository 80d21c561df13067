/*
 * Checks how the production context is made from a user id, a home and a service name. The user
 * must not be root, the home must be a normalized absolute path other than "/", and the service
 * name must match exactly. The process itself must run as root, so one test is skipped without
 * root rights and the other drops them in a child.
 */
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <TestSupport/UnprivilegedChild.hpp>
#include <UninstallHelperCore/TrustedUninstallContext.hpp>

#include "HelperFixtures.hpp"

namespace corvane {
namespace {

using testing::UnprivilegedChild;

TEST(TrustedUninstallContextTests, ProductionTakesOnlyARealCallerAndTheHelpersOwnName) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "the production context is made by root only";
  }
  struct Case {
    std::uint32_t user;
    std::string home;
    std::string service;
    bool valid;
  };
  // The near misses differ from the first name by an added suffix, one missing letter or upper
  // case, so neither a prefix match nor one that ignores case would do. The valid rows pass
  // without the test making /home/ada, so the home is judged by its text.
  for (const auto& [user, home, service, valid] : std::vector<Case>{
           {1000, "/home/ada", "zir.oruziru.rod.uninstall-helper", true},
           {1000, "/home/ada", "zir.oruziru.rod.dev.uninstall-helper", true},
           {0, "/root", "zir.oruziru.rod.uninstall-helper", false},
           {1000, "/home/ada", "zir.oruziru.rod.uninstall-helper.evil", false},
           {1000, "/home/ada", "zir.oruziru.rod.uninstall-helpe", false},
           {1000, "/home/ada", "ZIR.ORUZIRU.ROD.UNINSTALL-HELPER", false},
           {1000, "/", "zir.oruziru.rod.uninstall-helper", false},
           {1000, "/home/ada/", "zir.oruziru.rod.uninstall-helper", false},
           {1000, "/home/./ada", "zir.oruziru.rod.uninstall-helper", false},
           {1000, "/home/../root", "zir.oruziru.rod.uninstall-helper", false},
           {1000, "home/ada", "zir.oruziru.rod.uninstall-helper", false},
       }) {
    const CoreExpected<TrustedUninstallContext> context =
        TrustedUninstallContext::production(user, home, service);
    // Stops at the first wrong verdict, since the lines below read either the error or the value.
    ASSERT_EQ(context.hasValue(), valid) << user << " " << home << " " << service;
    if (!valid) {
      EXPECT_EQ(context.error(), UninstallCoreFailure::plain("helper_invalid_context"));
      continue;
    }
    // The whole context is compared: only the user, home and service come from the caller, and the
    // other fields are fixed.
    EXPECT_EQ(*context, (TrustedUninstallContext{user, home, "/Applications", "/var/lib", service,
                                                 0, true, "/opt", "/var/lib/dpkg", ""}));
  }
}

// The arguments are those of the first valid row above, so only the effective user can be the
// cause of the refusal.
TEST(TrustedUninstallContextTests, ProductionRefusesAProcessThatIsNotRoot) {
  EXPECT_TRUE(UnprivilegedChild::run([]() -> std::string {
    const CoreExpected<TrustedUninstallContext> context =
        TrustedUninstallContext::production(1000, "/home/ada", "zir.oruziru.rod.uninstall-helper");
    if (context) {
      return "a context for a process that is not root";
    }
    // An unexpected code is returned as text, so the failure names it.
    return context.error().code == "helper_invalid_context" ? "" : context.error().code;
  }));
}

}  // namespace
}  // namespace corvane
