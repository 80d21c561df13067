// A stand-in for the local model server in tests. "fake-ollama serve" records its arguments and
// environment, then serves GET /api/tags and POST /api/pull on $OLLAMA_HOST, logging each request.
// FAKE_OLLAMA_RECORD: file for its process id ("pid="), arguments (one "arg=" line each) and
//   environment ("env=").
// FAKE_OLLAMA_LOG: file that gets one "METHOD PATH" line per request.
// FAKE_OLLAMA_MODE: "serve" (default), "silent" (never listens), "redirect" (tags answer 302),
//   "nocontent" (tags answer 204).
// FAKE_OLLAMA_TAGS: file whose content is the tags answer (default: no models).
// FAKE_OLLAMA_PULL: file whose content is the pull stream (default: one success line).
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <httplib.h>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::string variable(const char* name, const char* fallback = "") {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

std::string fileText(const std::string& path, const std::string& fallback) {
  std::ifstream file(path);
  if (path.empty() || !file) {
    return fallback;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void record(int argc, char** argv) {
  const std::string path = variable("FAKE_OLLAMA_RECORD");
  if (path.empty()) {
    return;
  }
  std::ofstream out(path + ".part");
  out << "pid=" << ::getpid() << "\n";
  for (int index = 1; index < argc; ++index) {
    out << "arg=" << argv[index] << "\n";
  }
  for (char** entry = environ; *entry != nullptr; ++entry) {
    out << "env=" << *entry << "\n";
  }
  out.close();
  std::rename((path + ".part").c_str(), path.c_str());
}

std::mutex logLock;

void logRequest(const httplib::Request& request) {
  const std::string path = variable("FAKE_OLLAMA_LOG");
  if (!path.empty()) {
    const std::lock_guard lock(logLock);
    std::ofstream(path, std::ios::app) << request.method << " " << request.path << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  record(argc, argv);
  if (argc != 2 || std::string(argv[1]) != "serve") {
    std::cerr << "usage: fake-ollama serve\n";
    return 2;
  }
  const std::string mode = variable("FAKE_OLLAMA_MODE", "serve");
  if (mode == "silent") {
    for (;;) {
      ::pause();
    }
  }
  const std::string address = variable("OLLAMA_HOST");
  const auto colon = address.rfind(':');
  if (colon == std::string::npos) {
    return 2;
  }
  std::string host = address.substr(0, colon);
  if (host.starts_with('[') && host.ends_with(']')) {
    host = host.substr(1, host.size() - 2);
  }
  const int port = std::stoi(address.substr(colon + 1));

  httplib::Server server;
  server.Get("/api/tags", [mode](const httplib::Request& request, httplib::Response& reply) {
    logRequest(request);
    if (mode == "redirect") {
      reply.set_redirect("/elsewhere");
    } else if (mode == "nocontent") {
      reply.status = 204;
    } else {
      reply.set_content(fileText(variable("FAKE_OLLAMA_TAGS"), R"({"models":[]})"),
                        "application/json");
    }
  });
  server.Get("/elsewhere", [](const httplib::Request& request, httplib::Response& reply) {
    logRequest(request);
    reply.set_content(R"({"models":[]})", "application/json");
  });
  server.Post("/api/pull", [](const httplib::Request& request, httplib::Response& reply) {
    logRequest(request);
    reply.set_content(fileText(variable("FAKE_OLLAMA_PULL"), "{\"status\":\"success\"}\n"),
                      "application/x-ndjson");
  });
  if (!server.listen(host, port)) {
    std::cerr << "fake-ollama: cannot listen on " << address << "\n";
    return 1;
  }
  return 0;
}
