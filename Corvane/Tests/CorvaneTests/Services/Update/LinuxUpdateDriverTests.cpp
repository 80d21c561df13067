// The Linux update engine under the real controller, against an https feed on loopback that
// stands in for the update host: a signed archive replaces a fixture install and the relaunched
// program runs; every unsafe or unsigned answer fails and leaves the install as it was.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <httplib.h>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <zip.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <PlatformKit/Base64.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <TestSupport/LoopbackHttpServer.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/Update/AppUpdateController.hpp"
#include "Services/Update/Appcast.hpp"
#include "Services/Update/LinuxUpdateDriver.hpp"
#include "Services/Update/UpdateArchiveVersion.hpp"

// Runs whole updates through the controller and the Linux engine, with a TLS server on loopback in
// place of the real host. An `EngineFixture` makes its own certificate, signing key and small
// install folder, and its server answers from the two strings that `serve` fills in, the feed and
// the archive body. A test therefore calls `serve` first, then `makeController`, then `runUpdate`,
// which drains the main queue by hand until the run ends. After that it checks the files on disk,
// the recorded relaunch path and the lease count. The last test needs no server and checks feed
// parsing and version order directly.
extern char** environ;

namespace corvane {
namespace {

using namespace std::chrono_literals;
using StageKind = AppUpdateStage::Kind;

// The same name goes into the certificate, the feed's URLs and the driver's settings. It is never
// looked up: `connectTo` in `makeController` sends its connections to loopback.
constexpr const char* host = "updates.corvane.test";

// Lets `unique_ptr` release an OpenSSL handle through its C function. `unique_ptr` doesn't call
// the deleter for a null handle.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
  void operator()(X509* certificate) const { X509_free(certificate); }
};

// A certificate for the update host that signs itself; the test trusts it alone.
struct HostCertificate {
  // The key pair of the TLS server, unrelated to the Ed25519 key that signs archives. Both members
  // are built before the constructor body fills in the certificate.
  std::unique_ptr<EVP_PKEY, KeyFree> key{EVP_EC_gen("P-256")};
  std::unique_ptr<X509, CertificateFree> certificate{X509_new()};

  HostCertificate() {
    X509* cert = certificate.get();
    // The field counts from zero, so 2 means X.509 version 3, the version that allows the
    // extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Validity starts an hour ago, so a clock that is slightly off doesn't make the certificate
    // "not yet valid", and ends a day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key.get());
    // This is a pointer into the certificate, not a copy: the entry added next changes the
    // certificate's own subject.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(host), -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-issued. It has to
    // follow the subject entry, because the name is copied as it stands now.
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    // Kept in a named string because the loop below holds only its `c_str()` pointer.
    const std::string alternative = std::string("DNS:") + host;
    // Host name checks read the subject alternative name, so the host has to be listed there as
    // well as in CN. `CA:TRUE` lets the certificate act as the authority that vouches for itself.
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, alternative.c_str()},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
      X509_add_ext(cert, extension, -1);
      // `X509_add_ext` stores a copy, so this one is still ours to free.
      X509_EXTENSION_free(extension);
    }
    // Signing comes last because the signature covers all the fields and extensions set above; a
    // change after it would make the certificate invalid.
    X509_sign(cert, key.get(), EVP_sha256());
  }

  // The certificate as PEM text, which `makeController` writes to the authority file. The data
  // pointer belongs to the BIO, so the text is copied out before the BIO is freed.
  [[nodiscard]] std::string pem() const {
    BIO* memory = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(memory, certificate.get());
    char* data = nullptr;
    const long length = BIO_get_mem_data(memory, &data);
    std::string text(data, static_cast<std::size_t>(length));
    BIO_free(memory);
    return text;
  }
};

// The maker's signing key.
struct SigningKey {
  // Each `SigningKey` generates a new pair. A second one can thus produce a well-formed signature
  // that doesn't match the public key in the driver's settings.
  std::unique_ptr<EVP_PKEY, KeyFree> key{EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")};

  // The raw 32-byte public key as 64 lower-case hex digits, high half of each byte first: 0x3f
  // gives "3" then "f".
  [[nodiscard]] std::string publicHex() const {
    unsigned char raw[32];
    std::size_t length = sizeof raw;
    EVP_PKEY_get_raw_public_key(key.get(), raw, &length);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : raw) {
      hex += digits[byte >> 4];
      hex += digits[byte & 15];
    }
    return hex;
  }

  // Returns the Ed25519 signature of `data`, 64 bytes, as 88 characters of Base64. No digest is
  // named in the init call because Ed25519 does its own hashing and signs the message in one call.
  [[nodiscard]] std::string sign(const std::string& data) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::vector<std::uint8_t> signature(64);
    std::size_t length = signature.size();
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key.get());
    EVP_DigestSign(context, signature.data(), &length,
                   reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EVP_MD_CTX_free(context);
    return Base64::encode(signature);
  }
};

// One archive member. A name ending in "/" is added as a folder and its content is ignored; with
// `S_IFLNK` in the mode, the content is the link's target.
struct ZipEntry {
  std::string name;
  std::string content;
  // Holds the file type bits as well as the permissions, since both are stored in the archive.
  unsigned mode = S_IFREG | 0644;
};

// Writes the archive to `path`, replacing what was there, and returns its bytes, so the caller can
// sign and serve exactly what was written. Names are passed on unchecked, which lets tests build
// members such as "../escaped.txt".
std::string makeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const ZipEntry& entry : entries) {
    // The final 0 leaves the buffer with the caller. libzip reads it only in `zip_close`, so
    // `entries` must stay alive and unchanged until then.
    zip_source_t* source =
        zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    const zip_int64_t index =
        entry.name.ends_with('/')
            ? zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8)
            : zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    // `zip_file_add` takes over the source, but a folder has no use for it, so here it has to be
    // freed by hand.
    if (entry.name.ends_with('/')) {
      zip_source_free(source);
    }
    // Unix archives keep the mode in the upper 16 bits of the attributes: `S_IFREG | 0755` is
    // 0x81ED and is stored as 0x81ED0000.
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                     entry.mode << 16);
  }
  // The file is written out here, so reading it back must come after this call.
  zip_close(archive);
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The metadata an install carries, naming `version` as its release.
ZipEntry metadata(const std::string& version) {
  // The path comes from `UpdateArchiveVersion` itself, so the member sits where that class names
  // it. Being inside the archive, this version is covered by the signature.
  return {std::string(UpdateArchiveVersion::metadataPath),
          "<?xml version=\"1.0\"?>\n<component type=\"desktop-application\">\n"
          "  <id>zir.oruziru.rod</id>\n  <releases>\n    <release version=\"" +
              version + "\" date=\"2025-01-01\"/>\n  </releases>\n</component>\n"};
}

// A file that can't be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What the feed claims about an archive. The claims needn't match the served bytes, and several
// cases depend on that.
struct FeedEntry {
  std::string url;
  std::uint64_t length = 0;
  std::string signature;
  std::string version = "2.0";
};

// Builds a feed of two items, 0.9 first and `entry` second, so a reader that simply took the first
// item would pick the wrong one.
std::string feed(const FeedEntry& entry) {
  std::string signature;
  // An empty signature leaves the attribute out altogether instead of writing an empty one.
  if (!entry.signature.empty()) {
    signature = " corvane:edSignature=\"" + entry.signature + "\"";
  }
  return "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" xmlns:corvane=\"" +
         std::string(Appcast::xmlNamespace) +
         "\"><channel><title>Corvane</title>"
         "<item><title>old</title><corvane:version>0.9</corvane:version>"
         "<enclosure url=\"https://updates.corvane.test/corvane/releases/old.zip\" length=\"1\"/>"
         "</item><item><title>new</title><corvane:version>" +
         entry.version + "</corvane:version><corvane:shortVersionString>" + entry.version +
         "</corvane:shortVersionString><enclosure url=\"" + entry.url + "\" length=\"" +
         std::to_string(entry.length) + "\"" + signature +
         " type=\"application/octet-stream\"/></item></channel></rss>";
}

// A fixture install whose program is a script, a feed server for the update host, and the
// controller over the real engine.
struct EngineFixture {
  // The members are already built when this body runs. It lays out the install, registers the
  // routes and starts the server last, so no request can arrive before its handler exists.
  EngineFixture() {
    ::mkdir((folder / "opt").c_str(), 0755);
    ::mkdir(installFolder.c_str(), 0755);
    ::mkdir((installFolder + "/bin").c_str(), 0755);
    folder.writeFile("opt/corvane/bin/corvane", oldProgram);
    ::chmod(program().c_str(), 0755);
    folder.writeFile("opt/corvane/share.txt", "old data");
    // Registered before the pattern below, which would match this path too; the first matching
    // route answers. The text is read at the time of the request, so `serve` must have set it by
    // then.
    server.server().Get("/corvane/releases/appcast.xml",
                        [this](const httplib::Request&, httplib::Response& reply) {
                          reply.set_content(feedText, "application/rss+xml");
                        });
    // Matches one path segment and sends the same body whatever the file name, so a case can
    // change the name without changing the bytes.
    server.server().Get(R"(/corvane/releases/([^/]+))",
                        [this](const httplib::Request& request, httplib::Response& reply) {
                          // The target of the redirect would deliver the good archive, so a
                          // failure here comes from the redirect and not from a dead link.
                          if (request.matches[1] == "moved.zip") {
                            reply.set_redirect(
                                "https://updates.corvane.test/corvane/releases/"
                                "Corvane-2.0.zip");
                            return;
                          }
                          reply.set_content(archiveBody, "application/zip");
                        });
    server.start();
  }

  [[nodiscard]] std::string program() const { return installFolder + "/bin/corvane"; }

  std::unique_ptr<AppUpdateController> makeController() {
    // `connectTo` changes only where the connection goes; the URL and the certificate check still
    // use the host name. The port is known because the constructor has started the server.
    // `relaunch` merely records the path, so no program starts during a run. The settings point
    // back into the fixture, which must outlive the controller.
    LinuxUpdateDriver::Settings settings{
        .feedURL = std::string("https://") + host + "/corvane/releases/appcast.xml",
        .officialHost = host,
        .publicKeyHex = signingKey.publicHex(),
        .currentVersion = "1.0",
        .downloadFolder = folder / "cache/Corvane/updates",
        .executablePath = program(),
        .http = {.certificateAuthorityFile = folder.writeFile("authority.pem", identity.pem()),
                 .connectTo = {std::string(host) +
                               ":443:127.0.0.1:" + std::to_string(server.port())}},
        .relaunch = [this](const std::string& path) { relaunched = path; },
        .mainQueue = &queue};
    return std::make_unique<AppUpdateController>(
        AppUpdateController::Environment{.isProductionBuild = true,
                                         .now = [] { return SystemClock().now(); },
                                         .officialHost = host,
                                         .arguments = {"corvane"},
                                         .mainQueue = &queue,
                                         .coordinator = &coordinator,
                                         .makeDriver =
                                             [settings](AppUpdateController& delegate) {
                                               return LinuxUpdateDriver::make(delegate, settings);
                                             }});
  }

  // Drains the main queue until the stage is one that ends a run.
  StageKind runUpdate(AppUpdateController& controller) {
    // Work that the engine posts to the main queue runs only when this loop drains it, on the
    // test's own thread. `current` is the stage a successful install ends in.
    controller.downloadAndInstall();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      queue.drain();
      const StageKind kind = controller.stage().kind;
      if (kind == StageKind::current || kind == StageKind::failed ||
          kind == StageKind::unavailable || kind == StageKind::cancelled) {
        // Let the lease release and any last posts run.
        std::this_thread::sleep_for(20ms);
        queue.drain();
        return kind;
      }
      std::this_thread::sleep_for(5ms);
    }
    // After 30 seconds the test is marked as failed but goes on, and the caller still gets the
    // last stage to compare.
    ADD_FAILURE() << "the update did not end";
    return controller.stage().kind;
  }

  // Sets the feed and the archive body together. Left out, the signature is a correct one over
  // `body` and the length is its real size. An empty signature string is different from none
  // given: it produces a feed without a signature.
  void serve(const std::string& archiveName, const std::string& body,
             std::optional<std::string> signature = std::nullopt,
             std::optional<std::uint64_t> length = std::nullopt,
             const std::string& scheme = "https") {
    archiveBody = body;
    feedText = feed({.url = scheme + "://" + host + "/corvane/releases/" + archiveName,
                     .length = length.value_or(body.size()),
                     .signature = signature.value_or(signingKey.sign(body))});
  }

  void expectUnchanged() {
    EXPECT_EQ(readFile(program()), oldProgram);
    EXPECT_EQ(readFile(installFolder + "/share.txt"), "old data");
    // The relaunch callback was never called.
    EXPECT_TRUE(relaunched.empty());
    // Nothing is left beside the install.
    std::size_t entries = 0;
    // The install is the one entry expected in "opt"; a staging or backup folder left there would
    // make the count 2.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "opt")) {
      (void)entry;
      ++entries;
    }
    EXPECT_EQ(entries, 1u);
  }

  // Declaration order matters here: `installFolder` is built from `folder`, and `server` takes the
  // certificate and key from `identity`, so both sources have to come first.
  testing::TemporaryDirectory folder;
  const std::string installFolder = folder / "opt/corvane";
  const std::string oldProgram = "#!/bin/sh\nexit 0\n";
  HostCertificate identity;
  SigningKey signingKey;
  testing::LoopbackHttpServer server{
      std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get())};
  std::string feedText;
  std::string archiveBody;
  std::string relaunched;
  // Has no thread of its own in these tests: posted work waits until a test calls `drain`.
  MainQueue queue{std::make_shared<SystemClock>()};
  ResourceMutationCoordinator coordinator;
};

TEST(LinuxUpdateDriverTests, ASignedArchiveReplacesTheInstallAndTheNewProgramRuns) {
  EngineFixture fixture;
  // Lies in the fixture's own folder, and the new program writes to it, so its presence proves
  // that the installed script really ran.
  const std::string marker = fixture.folder / "relaunched.txt";
  const std::string newProgram = "#!/bin/sh\necho relaunched > '" + marker + "'\n";
  fixture.serve("Corvane-2.0.zip",
                makeZip(fixture.folder / "update.zip", {{"bin/", "", S_IFDIR | 0755},
                                                        {"bin/corvane", newProgram, S_IFREG | 0755},
                                                        {"share.txt", "new data"},
                                                        metadata("2.0")}));
  auto controller = fixture.makeController();
  // Stops the test here on failure, since the later checks presume a finished install, and prints
  // the engine's error.
  ASSERT_EQ(fixture.runUpdate(*controller), StageKind::current)
      << controller->errorDetail().value_or("");
  EXPECT_EQ(readFile(fixture.program()), newProgram);
  EXPECT_EQ(readFile(fixture.installFolder + "/share.txt"), "new data");
  // The lease taken for the install must be back once the run has ended.
  EXPECT_EQ(fixture.coordinator.leaseCount(), 0u);
  ASSERT_EQ(fixture.relaunched, fixture.program());

  // The relaunch starts the installed program.
  pid_t child = 0;
  // `posix_spawn` wants a null-terminated array of writable strings, hence `data()` on the
  // non-const member. Starting the script directly also requires that its execute permission
  // survived the unpacking.
  char* arguments[] = {fixture.relaunched.data(), nullptr};
  ASSERT_EQ(posix_spawn(&child, fixture.relaunched.c_str(), nullptr, nullptr, arguments, environ),
            0);
  // Waits for the script to exit, so the marker is complete before it is read.
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(readFile(marker), "relaunched\n");
  // The downloaded archive is gone from the private download folder.
  EXPECT_TRUE(std::filesystem::is_empty(fixture.folder / "cache/Corvane/updates"));
}

TEST(LinuxUpdateDriverTests, UnsafeOrUnsignedUpdatesFailAndLeaveTheInstallAlone) {
  // `serve` receives the fixture because each case signs with that fixture's key and builds its
  // archive in that fixture's folder.
  struct Case {
    const char* name;
    std::function<void(EngineFixture&)> serve;
    StageKind expected;
    // The text key of the engine's error, for failed runs.
    const char* error = "";
  };
  // A well-formed archive with a program and the given version inside. With "2.0" it agrees with
  // the feed's default, so a case that uses `goodZip` differs from a good update in one respect
  // only.
  const auto zipOf = [](EngineFixture& f, const std::string& version) {
    return makeZip(f.folder / "update.zip",
                   {{"bin/corvane", "#!/bin/sh\nexit 3\n", S_IFREG | 0755}, metadata(version)});
  };
  const auto goodZip = [&](EngineFixture& f) { return zipOf(f, "2.0"); };
  const std::vector<Case> cases = {
      {"bad signature",
       [&](EngineFixture& f) {
         // The right key signs one byte more than is served, so the signature is well formed but
         // belongs to other data.
         const std::string body = goodZip(f);
         f.serve("Corvane-2.0.zip", body, f.signingKey.sign(body + "x"));
       },
       StageKind::failed, "update.error.signature"},
      {"no signature",
       [&](EngineFixture& f) { f.serve("Corvane-2.0.zip", goodZip(f), std::string()); },
       StageKind::failed, "update.error.signature"},
      {"another key",
       [&](EngineFixture& f) {
         const std::string body = goodZip(f);
         f.serve("Corvane-2.0.zip", body, SigningKey().sign(body));
       },
       StageKind::failed, "update.error.signature"},
      {"http", [&](EngineFixture& f) { f.serve("Corvane-2.0.zip", goodZip(f), {}, {}, "http"); },
       StageKind::unavailable},
      {"redirect", [&](EngineFixture& f) { f.serve("moved.zip", goodZip(f)); }, StageKind::failed,
       "update.error.download"},
      {"sub-folder", [&](EngineFixture& f) { f.serve("beta/app.zip", goodZip(f)); },
       StageKind::unavailable},
      {"tar", [&](EngineFixture& f) { f.serve("Corvane-2.0.tar.gz", goodZip(f)); },
       StageKind::unavailable},
      {"disk image", [&](EngineFixture& f) { f.serve("Corvane-2.0.dmg", goodZip(f)); },
       StageKind::failed, "update.error.disk_image"},
      {"longer than announced",
       [&](EngineFixture& f) {
         const std::string body = goodZip(f);
         // The body is 10 bytes longer than the feed says, while its signature is correct: the
         // length alone has to stop the download.
         f.serve("Corvane-2.0.zip", body, {}, body.size() - 10);
       },
       StageKind::failed, "update.error.download"},
      {"parent step",
       [&](EngineFixture& f) {
         // This archive and the two after it carry correct signatures, so the refusal has to come
         // from reading the members. They also lack a version, yet the error expected is the one
         // for the archive.
         f.serve("Corvane-2.0.zip",
                 makeZip(f.folder / "update.zip", {{"bin/corvane", "#!/bin/sh\n", S_IFREG | 0755},
                                                   {"../escaped.txt", "outside"}}));
       },
       StageKind::failed, "update.error.archive"},
      {"absolute name",
       [&](EngineFixture& f) {
         f.serve("Corvane-2.0.zip",
                 makeZip(f.folder / "update.zip", {{"bin/corvane", "#!/bin/sh\n", S_IFREG | 0755},
                                                   {"/tmp/escaped.txt", "outside"}}));
       },
       StageKind::failed, "update.error.archive"},
      {"link",
       [&](EngineFixture& f) {
         // `S_IFLNK` in the mode is what makes "lib" a link to "/etc"; its name alone is harmless.
         f.serve("Corvane-2.0.zip", makeZip(f.folder / "update.zip",
                                            {{"lib", "/etc", S_IFLNK | 0777},
                                             {"bin/corvane", "#!/bin/sh\n", S_IFREG | 0755}}));
       },
       StageKind::failed, "update.error.archive"},
      {"no program",
       [&](EngineFixture& f) {
         // The version inside is the announced one, so the missing program is the sole reason to
         // fail.
         f.serve("Corvane-2.0.zip",
                 makeZip(f.folder / "update.zip", {{"readme.txt", "hi"}, metadata("2.0")}));
       },
       StageKind::failed, "update.error.install"},
      // The feed's version is not signed: a signed older release must not pass for a newer one.
      {"an older signed release announced as newer",
       [&](EngineFixture& f) { f.serve("Corvane-2.0.zip", zipOf(f, "0.9")); }, StageKind::failed,
       "update.error.version"},
      {"the running release announced as newer",
       [&](EngineFixture& f) { f.serve("Corvane-2.0.zip", zipOf(f, "1.0")); }, StageKind::failed,
       "update.error.version"},
      {"another release than the one announced",
       [&](EngineFixture& f) { f.serve("Corvane-2.0.zip", zipOf(f, "3.0")); }, StageKind::failed,
       "update.error.version"},
      {"no version inside",
       [&](EngineFixture& f) {
         f.serve("Corvane-2.0.zip",
                 makeZip(f.folder / "update.zip",
                         {{"bin/corvane", "#!/bin/sh\nexit 3\n", S_IFREG | 0755}}));
       },
       StageKind::failed, "update.error.version"},
  };
  // A new fixture for each case brings a new install, key and server, so nothing carries over from
  // the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture fixture;
    c.serve(fixture);
    auto controller = fixture.makeController();
    EXPECT_EQ(fixture.runUpdate(*controller), c.expected);
    // Cases that end as `unavailable` name no error text, so theirs isn't compared.
    if (c.expected == StageKind::failed) {
      EXPECT_EQ(controller->errorDetail(), Localizer::shared().string(c.error));
    }
    fixture.expectUnchanged();
    // `expectUnchanged` counts entries in "opt"; this looks one level higher, where a "../" member
    // could also land.
    EXPECT_FALSE(std::filesystem::exists(fixture.folder / "escaped.txt"));
    EXPECT_EQ(fixture.coordinator.leaseCount(), 0u);
  }
}

TEST(LinuxUpdateDriverTests, AProbeOffersTheNewestAcceptableVersion) {
  EngineFixture fixture;
  // The body isn't a zip at all. The version is expected to be offered from the feed alone,
  // without opening the archive.
  fixture.serve("Corvane-2.0.zip", "zip");
  auto controller = fixture.makeController();
  controller->checkForUpdateIfNeeded();
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  // Leaves as soon as the stage is no longer `probing`. If time runs out, the comparison below
  // fails on the stage.
  while (controller->stage().kind == StageKind::probing &&
         std::chrono::steady_clock::now() < deadline) {
    fixture.queue.drain();
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(controller->stage(), AppUpdateStage::available("2.0"));
}

TEST(LinuxUpdateDriverTests, AppcastVersionsCompareByNumericComponents) {
  // Compared as text, "1.10" would come before "1.9"; as numbers, 10 is above 9. A missing
  // component counts as 0, which makes "1.2" equal to "1.2.0".
  EXPECT_GT(Appcast::compareVersions("1.10", "1.9"), 0);
  EXPECT_EQ(Appcast::compareVersions("1.2", "1.2.0"), 0);
  EXPECT_LT(Appcast::compareVersions("1.2", "1.2.1"), 0);
  EXPECT_LT(Appcast::compareVersions("", "0.1"), 0);
  // Items keep the feed's order, so index 0 is the 0.9 item and index 1 the entry passed in.
  const auto items =
      Appcast::parse(feed({.url = "https://x/y.zip", .length = 5, .signature = "c2ln"}));
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[1].item.version, "2.0");
  EXPECT_EQ((*items)[1].length, 5u);
  EXPECT_EQ((*items)[1].signature, "c2ln");
  // `newest` wants a version strictly above the given one: over "1.0" it drops 0.9 and returns
  // 2.0, and over "2.0" nothing is left.
  EXPECT_EQ(Appcast::newest(*items, "1.0")->item.version, "2.0");
  EXPECT_FALSE(Appcast::newest(*items, "2.0"));
  // Elements left unclosed give no result, not an empty list.
  EXPECT_FALSE(Appcast::parse("<rss><channel><item>"));
}

}  // namespace
}  // namespace corvane
