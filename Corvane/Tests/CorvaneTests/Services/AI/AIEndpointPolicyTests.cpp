/*
 * Pins how a typed endpoint address is normalised, classified and then judged. A table runs each
 * typed text through normalizedBaseURLString and classify; the remaining tests call the host
 * checks directly and the yes-or-no rules that follow from a classification. Together they fix
 * which hosts may use plain HTTP and which count as local.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Services/AI/AIEndpointPolicy.hpp"

namespace corvane {
namespace {

using EndpointKind = AIEndpointKind;
using AIEndpointPolicy::Classification;

TEST(AIEndpointPolicyTests, NormalisesAndClassifiesTypedAddresses) {
  struct Case {
    const char* typed;
    // Empty when nothing usable was typed, such as only spaces or slashes, or when the scheme is
    // ftp; the expected classification is then the default one.
    std::optional<std::string> normalized;
    // Holds the kind, the host and whether the scheme is https. The host loses port and user part
    // but keeps IPv6 brackets and letter case.
    Classification classification;
  };
  const Case cases[] = {
      {"  localhost:11434/ ",
       "http://localhost:11434",
       {EndpointKind::loopback, "localhost", false}},
      {"127.0.0.1:8080", "http://127.0.0.1:8080", {EndpointKind::loopback, "127.0.0.1", false}},
      {"192.168.1.20:11434",
       "https://192.168.1.20:11434",
       {EndpointKind::privateLAN, "192.168.1.20", true}},
      {"http://192.168.1.20:11434",
       "http://192.168.1.20:11434",
       {EndpointKind::privateLAN, "192.168.1.20", false}},
      {"http://10.1.2.3", "http://10.1.2.3", {EndpointKind::privateLAN, "10.1.2.3", false}},
      {"http://172.31.0.1", "http://172.31.0.1", {EndpointKind::privateLAN, "172.31.0.1", false}},
      {"http://172.32.0.1", "http://172.32.0.1", {EndpointKind::invalid, "172.32.0.1", false}},
      {"https://172.32.0.1", "https://172.32.0.1", {EndpointKind::remote, "172.32.0.1", true}},
      {"http://169.254.3.4",
       "http://169.254.3.4",
       {EndpointKind::privateLAN, "169.254.3.4", false}},
      {"https://[fd12::1]:8080",
       "https://[fd12::1]:8080",
       {EndpointKind::privateLAN, "[fd12::1]", true}},
      {"http://[fe80::1]", "http://[fe80::1]", {EndpointKind::privateLAN, "[fe80::1]", false}},
      {"https://[fec0::1]", "https://[fec0::1]", {EndpointKind::remote, "[fec0::1]", true}},
      {"http://printer.local",
       "http://printer.local",
       {EndpointKind::privateLAN, "printer.local", false}},
      {"https://api.example.com/v1",
       "https://api.example.com/v1",
       {EndpointKind::remote, "api.example.com", true}},
      {"http://api.example.com/v1",
       "http://api.example.com/v1",
       {EndpointKind::invalid, "api.example.com", false}},
      {"::1", "http://[::1]", {EndpointKind::loopback, "[::1]", false}},
      {"[::1]:11434", "http://[::1]:11434", {EndpointKind::loopback, "[::1]", false}},
      {"user@host:8080", "https://user@host:8080", {EndpointKind::remote, "host", true}},
      {"HTTPS://Host/v1/", "HTTPS://Host/v1", {EndpointKind::remote, "Host", true}},
      // The host contacted is the host classified: the parser reads "127.1" as 127.0.0.1.
      {"http://127.1:11434", "http://127.1:11434", {EndpointKind::loopback, "127.0.0.1", false}},
      {"ftp://files.example.com", std::nullopt, {}},
      {"", std::nullopt, {}},
      {"///", std::nullopt, {}},
      {"   ", std::nullopt, {}},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(AIEndpointPolicy::normalizedBaseURLString(entry.typed), entry.normalized)
        << entry.typed;
    // classify receives the typed text, not the normalised one, so it has to cope with missing
    // schemes and stray spaces itself.
    EXPECT_EQ(AIEndpointPolicy::classify(entry.typed), entry.classification) << entry.typed;
  }
}

TEST(AIEndpointPolicyTests, HostTestsTakeTheTextAsWritten) {
  for (const char* loopback : {"localhost", "LOCALHOST", "[::1]", "127.0.0.1", "127.255.0.9"}) {
    EXPECT_TRUE(AIEndpointPolicy::isLoopbackHost(loopback)) << loopback;
  }
  // Each is a near miss: an octet above 255, a short form, the next network, a name that merely
  // begins with localhost, and no text.
  for (const char* other : {"127.0.0.256", "127.1", "128.0.0.1", "localhost.example", ""}) {
    EXPECT_FALSE(AIEndpointPolicy::isLoopbackHost(other)) << other;
  }
  EXPECT_TRUE(AIEndpointPolicy::isPrivateOrLinkLocalHost("[FD00::5]"));
  EXPECT_FALSE(AIEndpointPolicy::isPrivateOrLinkLocalHost("127.0.0.1"))
      << "loopback is not part of the private ranges";
  EXPECT_FALSE(AIEndpointPolicy::isPrivateOrLinkLocalHost("8.8.8.8"));
}

TEST(AIEndpointPolicyTests, DerivedRulesFollowTheClassification) {
  // Plain HTTP on a LAN is the middle case: requests are allowed, but they need the privacy
  // acknowledgement and carry the risk flag. Switching to https clears that flag.
  const Classification lanHTTP = AIEndpointPolicy::classify("http://192.168.1.2");
  EXPECT_TRUE(lanHTTP.isRequestAllowed());
  EXPECT_TRUE(lanHTTP.requiresRemotePrivacyAck());
  EXPECT_TRUE(lanHTTP.isLANHTTPRisk());
  EXPECT_FALSE(AIEndpointPolicy::classify("https://192.168.1.2").isLANHTTPRisk());
  EXPECT_FALSE(AIEndpointPolicy::classify("http://example.com").isRequestAllowed());
  EXPECT_FALSE(AIEndpointPolicy::classify("localhost").requiresRemotePrivacyAck());

  EXPECT_TRUE(AIEndpointPolicy::mayRequestAsLocalMode("localhost:1", false));
  EXPECT_FALSE(AIEndpointPolicy::mayRequestAsLocalMode("http://10.0.0.2", false));
  EXPECT_TRUE(AIEndpointPolicy::mayRequestAsLocalMode("http://10.0.0.2", true));
  EXPECT_FALSE(AIEndpointPolicy::mayRequestAsLocalMode("https://example.com", true));
  EXPECT_TRUE(AIEndpointPolicy::isTrueLocalEndpoint("http://[::1]:9"));
  EXPECT_FALSE(AIEndpointPolicy::isAllowedAsLocalModeEndpoint("https://example.com"));
}

}  // namespace
}  // namespace corvane
