/*
 * Checks how HttpClient treats TLS servers, using a certificate made in memory for each test. The
 * same certificate and key serve an HTTPS server on the loopback interface, and its PEM text,
 * written to a temporary file, can be given to a client as its certificate authority. A client
 * without that file must refuse the server, while one with it must get the reply. A second, plain
 * HTTP server is the target of a redirect from the HTTPS one.
 */
#include <chrono>
#include <future>
#include <httplib.h>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <PlatformKit/HttpClient.hpp>
#include <TestSupport/LoopbackHttpServer.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// OpenSSL objects must be released by their own free functions, so each unique_ptr gets a deleter
// that calls the right one.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
  void operator()(X509* certificate) const { X509_free(certificate); }
};

// A certificate for 127.0.0.1 that signs itself, so no system store trusts it.
struct SelfSignedCertificate {
  std::unique_ptr<EVP_PKEY, KeyFree> key{EVP_EC_gen("P-256")};
  std::unique_ptr<X509, CertificateFree> certificate{X509_new()};

  SelfSignedCertificate() {
    X509* cert = certificate.get();
    // The version field counts from zero, so 2 means X.509 v3, the version that allows the
    // extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago until 24 hours from now, so a small clock difference does not make it
    // not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, which together with signing by its own key makes the
    // certificate self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    // Clients match an IP address in a URL against the IP entries of the subject alternative name,
    // so the common name alone would not do. CA:TRUE lets the certificate act as the authority
    // that vouches for itself.
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
      X509_add_ext(cert, extension, -1);
      // X509_add_ext() stores a copy, so the extension made here is still ours to free.
      X509_EXTENSION_free(extension);
    }
    // Signing comes last because the signature covers the names, dates, key and extensions;
    // changing one of them afterwards would invalidate it.
    X509_sign(cert, key.get(), EVP_sha256());
  }

  [[nodiscard]] std::string pem() const {
    BIO* memory = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(memory, certificate.get());
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, which has no terminating zero, so the text is
    // copied by length, and before BIO_free() releases it.
    const long length = BIO_get_mem_data(memory, &data);
    std::string text(data, static_cast<std::size_t>(length));
    BIO_free(memory);
    return text;
  }
};

Result<HttpResponse> fetch(HttpClient& client, const std::string& url) {
  std::promise<Result<HttpResponse>> promise;
  client.send({.url = url},
              [&](Result<HttpResponse> result) { promise.set_value(std::move(result)); });
  auto future = promise.get_future();
  if (future.wait_for(60s) != std::future_status::ready) {
    ADD_FAILURE() << "no completion";
    return Unexpected(PlatformError{"test", 0, "no completion", nullptr});
  }
  return future.get();
}

TEST(HttpClientTlsTests, VerifiesCertificatesAgainstTheTrustedAuthorities) {
  SelfSignedCertificate identity;
  testing::LoopbackHttpServer server(
      std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get()));
  server.server().Get("/", [](const httplib::Request&, httplib::Response& reply) {
    reply.set_content("secret", "text/plain");
  });
  server.start();
  // rfind() with position 0 can match only at the very start, so this tests for the prefix.
  ASSERT_EQ(server.url().rfind("https://", 0), 0u);

  HttpClient systemTrust;
  auto refused = fetch(systemTrust, server.url("/"));
  ASSERT_FALSE(refused.hasValue());
  EXPECT_EQ(refused.error().code, HttpClient::secureConnectionFailed) << refused.error().message;

  testing::TemporaryDirectory folder;
  // The server and its certificate are unchanged from the refused request; only the client's
  // authority file differs, so that alone explains the different outcome.
  HttpClient trusting(HttpClient::Options{.certificateAuthorityFile =
                                              folder.writeFile("authority.pem", identity.pem())});
  auto accepted = fetch(trusting, server.url("/"));
  ASSERT_TRUE(accepted.hasValue()) << accepted.error().message;
  EXPECT_EQ(accepted->body, "secret");
}

// A redirect from https to http would send the rest of the exchange in the clear.
TEST(HttpClientTlsTests, AnHttpsRequestFollowsNoRedirectToHttp) {
  SelfSignedCertificate identity;
  testing::LoopbackHttpServer plain;
  plain.server().Get("/", [](const httplib::Request&, httplib::Response& reply) {
    reply.set_content("in the clear", "text/plain");
  });
  plain.start();
  testing::LoopbackHttpServer secure(
      std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get()));
  // An absolute address on the other server, so the redirect changes both the port and the scheme.
  const std::string target = plain.url("/");
  secure.server().Get(
      "/", [&](const httplib::Request&, httplib::Response& reply) { reply.set_redirect(target); });
  secure.start();
  testing::TemporaryDirectory folder;
  HttpClient trusting(HttpClient::Options{.certificateAuthorityFile =
                                              folder.writeFile("authority.pem", identity.pem())});
  const Result<HttpResponse> followed = fetch(trusting, secure.url("/"));
  EXPECT_FALSE(followed.hasValue() && followed->body == "in the clear");
}

}  // namespace
}  // namespace corvane
