// The model manager against a loopback server: listing, the pull stream, generations of
// refreshes and selections, and cancellation. The runtime preparation is injected.
#include <atomic>
#include <chrono>
#include <httplib.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/Gate.hpp>
#include <TestSupport/LoopbackHttpServer.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/AI/LocalModels/LineSplitter.hpp"
#include "Services/AI/LocalModels/OllamaModelManager.hpp"
#include "Services/AI/LocalModels/PullProgressThrottle.hpp"
#include "Tests/CorvaneTests/Support/ForeignLoopbackServer.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Kind = OllamaModelFailure::Kind;
using Stage = OllamaModelStage;

// Two threads of work meet here: the route handlers run on the server's own threads, while the
// manager, its callbacks and the checks run on the test's thread as the queue is drained. The
// canned answers steer the handlers, and the published states and the ready list record what the
// manager did with them.
class OllamaModelManagerTests : public ::testing::Test {
 protected:
  testing::LoopbackHttpServer server;
  // Keeps default handlers that run at the same time from interleaving while they read the canned
  // answers and append to pullRequests.
  std::mutex lock;
  std::string tagsBefore = R"({"models":[]})";
  std::string tagsAfter = R"({"models":[{"name":"m:latest","size":5}]})";
  std::string pullBody;
  int tagsStatus = 200;
  // Switches the list from tagsBefore to tagsAfter. The default pull handler sets it whatever
  // pullBody says, so a test that wants another pull has to clear it first.
  std::atomic<bool> pulled = false;
  std::atomic<int> pulls = 0;
  std::vector<std::string> pullRequests;
  // No test in this fixture advances this clock, so whatever reads it sees no time pass between
  // two lines of a pull.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  int runtimeCalls = 0;
  // Empty means that the injected preparation succeeds.
  std::optional<OllamaRuntimeError> runtimeFailure;
  std::vector<Stage> runtimeStages;
  // Replace the default answers when set.
  std::function<void(const httplib::Request&, httplib::Response&)> tagsHandler;
  // A replacement takes over the whole request: pulls, pullRequests and pulled then stay as they
  // were, and the test has to do its own counting.
  std::function<void(const httplib::Request&, httplib::Response&)> pullHandler;
  // Declared after the clock and the queue, so it is destroyed before them. The connection below
  // goes earlier still, before the manager and the vector its callback uses.
  std::unique_ptr<OllamaModelManager> manager;
  // One copy of the whole state for each change notification. Neighbouring entries can therefore
  // agree in the field a test looks at, and the tests collapse such runs before comparing.
  std::vector<OllamaModelManager::State> published;
  Connection observing;
  // The model name and base given to the callback of a selection. An entry means that the
  // selection ended well; the failing cases expect none.
  std::vector<std::pair<std::string, std::string>> ready;

  // The routes are in place before the server starts to answer, and the manager is built last.
  void SetUp() override {
    server.server().Get("/api/tags",
                        [this](const httplib::Request& request, httplib::Response& reply) {
                          // Leaves before the lock is taken. A replacement may block at a gate,
                          // and holding the lock there would stall the other default handlers too.
                          if (tagsHandler) {
                            tagsHandler(request, reply);
                            return;
                          }
                          const std::lock_guard guard(lock);
                          reply.status = tagsStatus;
                          reply.set_content(pulled ? tagsAfter : tagsBefore, "application/json");
                        });
    server.server().Post(
        "/api/pull", [this](const httplib::Request& request, httplib::Response& reply) {
          if (pullHandler) {
            pullHandler(request, reply);
            return;
          }
          const std::lock_guard guard(lock);
          ++pulls;
          // Joins the header and the body with a space so that one comparison covers both.
          pullRequests.push_back(request.get_header_value("Content-Type") + " " + request.body);
          // Set before the reply goes out, so the listing that follows the pull finds the model.
          pulled = true;
          reply.set_content(pullBody, "application/x-ndjson");
        });
    server.start();
    makeManager();
  }

  // Can be called again in the middle of a test: the old manager is destroyed and the connection
  // moves to the new one, while the states published so far stay. The procRoot argument lets a
  // test replace the kernel tables from which the owner of a local server is read.
  void makeManager(std::string procRoot = "/proc") {
    manager = std::make_unique<OllamaModelManager>(
        OllamaModelManager::Settings{
            .prepareRuntime =
                [this](const std::string&, OllamaRuntime::StageHandler onStage,
                       std::function<void(OllamaRuntime::Outcome)> completion, CancellationToken) {
                  ++runtimeCalls;
                  for (const Stage stage : runtimeStages) {
                    onStage(stage);
                  }
                  if (runtimeFailure) {
                    completion(Unexpected(*runtimeFailure));
                  } else {
                    completion({});
                  }
                },
            .clock = clock,
            .procRoot = std::move(procRoot)},
        queue);
    observing = manager->changed.connect([this] { published.push_back(manager->state()); });
  }

  // The base ends in /v1 while the routes are under /api, so the manager has to work out the
  // server's root from it.
  [[nodiscard]] std::string endpoint() const { return server.url("/v1"); }

  void select(std::string_view name) {
    manager->select(name, endpoint(), [this](const std::string& model, const std::string& base) {
      ready.emplace_back(model, base);
    });
  }

  // Drains until the manager is idle again.
  void settle() {
    // Draining comes first in each round because results reach the manager as queue tasks. Both
    // conditions are needed: a refresh has no active model, and a selection need not be marked as
    // a refresh. It must not be used while a handler is held at a gate that the current operation
    // waits for.
    EXPECT_TRUE(testing::eventually([this] {
      queue.drain();
      return !manager->state().activeModel && !manager->state().isRefreshing;
    }));
  }

  // Reduces the published states to the progress values a user would see change, in order.
  [[nodiscard]] std::vector<double> publishedProgress() const {
    std::vector<double> values;
    std::optional<double> last;
    for (const auto& state : published) {
      if (state.progress && state.progress != last) {
        values.push_back(*state.progress);
      }
      // Empty values are remembered too, so a value that returns after a gap counts again: none,
      // 0.5, 0.5, none, 0.5 gives {0.5, 0.5}.
      last = state.progress;
    }
    return values;
  }
};

TEST(LineSplitterTests, CutsAtLineFeedsAndDropsACarriageReturnBeforeThem) {
  LineSplitter splitter;
  // Only finished lines come back; the "b" is held until a later line feed ends it.
  EXPECT_EQ(splitter.feed("a\r\nb"), std::vector<std::string>{"a"});
  // The held "b" joins "c" into "bc", the second line feed yields an empty line, and "d" stays
  // back with its CR, since the LF may still follow.
  EXPECT_EQ(splitter.feed("c\n\nd\r"), (std::vector<std::string>{"bc", ""}));
  EXPECT_EQ(splitter.feed("\n"), std::vector<std::string>{"d"}) << "a CR split from its LF";
  EXPECT_EQ(splitter.feed("tail"), std::vector<std::string>{});
  // The remainder is handed out once, and the second finish finds nothing left.
  EXPECT_EQ(splitter.finish(), std::vector<std::string>{"tail"});
  EXPECT_EQ(splitter.finish(), std::vector<std::string>{});
}

TEST(PullProgressThrottleTests, PublishesFirstValuesOneBigStepsAndAfterATenthOfASecond) {
  PullProgressThrottle throttle;
  const Clock::Instant start{std::chrono::seconds(100)};
  struct Step {
    double fraction;
    // Offset from start. The steps share one throttle, so they must stay in rising order of time.
    Clock::Duration at;
    bool published;
  };
  // Both limits count from the last published value, not the last offered one. 0.5099 is 0.0099
  // above 0.5 and is held back; 0.52 passes and becomes the new base; 0.525 comes 99 ms later and
  // is held, 0.526 comes at exactly 100 ms and passes. The second 1.0 shows the rule for the end:
  // no step and only 1 ms, yet it is published.
  const Step steps[] = {
      {0.5, 0ms, true},                             // the first value
      {0.505, 10ms, false},                         // small and soon
      {0.5099, 20ms, false}, {0.52, 30ms, true},    // 0.01 past the last published value
      {0.525, 129ms, false}, {0.526, 130ms, true},  // 0.1 s after the last publication
      {1.0, 131ms, true},                           // the end always
      {1.0, 132ms, true},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(throttle.admit(step.fraction, start + step.at), step.published) << step.fraction;
  }
  throttle.reset();
  // Only 1 ms has passed since the last publication, so elapsed time cannot be what admits this
  // value.
  EXPECT_TRUE(throttle.admit(0.0, start + 133ms)) << "a new phase publishes at once";
}

TEST_F(OllamaModelManagerTests, FollowsThePullStreamLineByLine) {
  // An empty failure means that the selection must succeed; progress lists the distinct values in
  // order.
  struct Case {
    std::string name;
    std::string body;
    std::optional<Kind> failure;
    std::vector<double> progress;
  };
  // Progress is completed over total, held within 0 and 1: 50/100 gives 0.5, -3/10 gives 0.0 and
  // 30/10 gives 1.0. Success needs its own status line, so 2 of 2 without it still counts as
  // interrupted. A success line does not settle the outcome either, as a later error overrides it,
  // and a line that is not JSON fails the pull although success follows.
  const std::vector<Case> cases = {
      {"progress then success",
       "{\"status\":\"pulling\",\"total\":100,\"completed\":50}\n{\"status\":\"success\"}\n",
       std::nullopt,
       {0.5}},
      {"CRLF, blank lines and a last line without end",
       "{\"status\":\"pulling\",\"total\":4,\"completed\":1}\r\n \t\r\n\n{\"status\":\"success\"}",
       std::nullopt,
       {0.25}},
      {"over and under the range",
       "{\"total\":10,\"completed\":-3}\n{\"status\":\"verifying\"}\n"
       "{\"total\":10,\"completed\":30}\n{\"status\":\"success\"}\n",
       std::nullopt,
       {0.0, 1.0}},
      {"no total or no completed publishes nothing",
       "{\"total\":0,\"completed\":1}\n{\"completed\":1}\n{\"total\":5}\n{\"status\":\"success\"}"
       "\n",
       std::nullopt,
       {}},
      {"an empty error is ignored",
       "{\"error\":\"\"}\n{\"status\":\"success\"}\n",
       std::nullopt,
       {}},
      {"an error after success still fails",
       "{\"status\":\"success\"}\n{\"error\":\"disk full\"}\n",
       Kind::interrupted,
       {}},
      {"the end without success",
       "{\"status\":\"pulling\",\"total\":2,\"completed\":2}\n",
       Kind::interrupted,
       {1.0}},
      {"garbage",
       "{\"status\":\"pulling\"}\nnot json\n{\"status\":\"success\"}\n",
       Kind::invalidResponse,
       {}},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    // One manager serves all the cases. Clearing pulled makes the list empty again, without which
    // the second case would find the model installed and never read its body.
    pullBody = entry.body;
    pulled = false;
    published.clear();
    ready.clear();
    // The blanks around the name must be gone in failedModel and in the request body.
    select(" m ");
    settle();
    EXPECT_EQ(publishedProgress(), entry.progress);
    const auto& state = manager->state();
    // These two are cleared however the pull ended; only the failure fields and the hand-over
    // differ.
    EXPECT_EQ(state.activeModel, std::nullopt);
    EXPECT_EQ(state.progress, std::nullopt);
    if (entry.failure) {
      EXPECT_EQ(state.failure, OllamaModelFailure::of(*entry.failure));
      EXPECT_EQ(state.failedModel, "m");
      EXPECT_TRUE(ready.empty());
    } else {
      EXPECT_EQ(state.failure, std::nullopt);
      EXPECT_EQ(state.stage, Stage::verifying) << "ends verifying after a pull";
      ASSERT_EQ(ready.size(), 1u);
      EXPECT_EQ(ready[0], std::make_pair(std::string("m:latest"), endpoint()))
          << "the listed name is handed over";
      EXPECT_EQ(state.selectedModel, "m:latest");
    }
  }
  // Checks the first case's request only. It carries the trimmed name as asked for, without the
  // tag that the list adds.
  EXPECT_EQ(pullRequests.front(), R"(application/json {"model":"m","stream":true})");
}

// The stage follows what a line carries: the manifest line has no total and moves to verifying,
// the next one has 1 of 10 and moves back to downloading, and after the success line it is
// verifying again.
TEST_F(OllamaModelManagerTests, AManifestLineVerifiesBeforeAnyProgress) {
  pullBody =
      "{\"status\":\"pulling manifest\"}\n{\"status\":\"x\",\"total\":10,\"completed\":1}\n"
      "{\"status\":\"success\"}\n";
  select("m");
  settle();
  std::vector<Stage> stages;
  for (const auto& state : published) {
    // Several publications can share a stage, so only changes are kept.
    if (stages.empty() || stages.back() != state.stage) {
      stages.push_back(state.stage);
    }
  }
  EXPECT_EQ(stages, (std::vector<Stage>{Stage::preparing, Stage::downloading, Stage::verifying,
                                        Stage::downloading, Stage::verifying}));
  EXPECT_EQ(publishedProgress(), std::vector<double>{0.1});
}

TEST_F(OllamaModelManagerTests, AnInstalledModelIsNotPulledAndTheRuntimeStagesShow) {
  // The entry without a size is accepted and the one with an empty name is dropped. B2 comes
  // before b10 because 2 is less than 10 as a number, where a letter-by-letter comparison that
  // ignores case would put b10 first.
  tagsBefore =
      R"({"models":[{"name":"b10","size":1},{"name":"B2"},{"name":""},{"name":"m:latest"}]})";
  runtimeStages = {Stage::runtimeDownload, Stage::starting};
  select("m");
  settle();
  EXPECT_EQ(pulls, 0);
  // No pull follows, so the last stage reported by the runtime is the one that remains.
  EXPECT_EQ(manager->state().stage, Stage::starting);
  EXPECT_EQ(manager->state().progress, std::nullopt);
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0].first, "m:latest");
  std::vector<std::string> names;
  for (const auto& model : manager->state().models) {
    names.push_back(model.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"B2", "b10", "m:latest"})) << "natural order";
  // A name without a tag matches its ":latest" entry, but upper and lower case have to agree.
  EXPECT_EQ(manager->installedName("m"), "m:latest");
  EXPECT_EQ(manager->installedName("M"), std::nullopt);
}

TEST_F(OllamaModelManagerTests, FailuresOfTheRuntimeTheServerAndTheEndpoint) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string base;
    Kind failure;
  };
  // A runtime error keeps its kind when it is a model failure; a system error such as EACCES has
  // none and becomes unavailable. An error status and an unusable list stay apart as http and
  // unavailable. In the fifth case the pull itself succeeds, and the listing after it is what
  // fails.
  const std::vector<Case> cases = {
      {"the runtime's own failure",
       [this] { runtimeFailure = OllamaRuntimeError::of(Kind::runtimeStart); }, endpoint(),
       Kind::runtimeStart},
      {"another runtime error",
       [this] { runtimeFailure = OllamaRuntimeError::of(PlatformError::posix(EACCES)); },
       endpoint(), Kind::unavailable},
      {"a list status", [this] { tagsStatus = 500; }, endpoint(), Kind::http},
      {"an undecodable list", [this] { tagsBefore = "{}"; }, endpoint(), Kind::unavailable},
      {"still not listed after the pull",
       [this] {
         tagsAfter = tagsBefore;
         pullBody = "{\"status\":\"success\"}\n";
       },
       endpoint(), Kind::modelMissing},
      {"a refused endpoint", [] {}, "http://192.168.1.2:11434/v1", Kind::endpoint},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    // The shared answers return to their defaults before each case changes what it needs.
    // tagsAfter and pullBody are not restored, so a new case that relies on them has to set them
    // itself or come before the one that changes them.
    runtimeFailure.reset();
    tagsStatus = 200;
    tagsBefore = R"({"models":[]})";
    pulled = false;
    entry.arrange();
    const int callsBefore = runtimeCalls;
    manager->select("m", entry.base, [this](const std::string& m, const std::string& e) {
      ready.emplace_back(m, e);
    });
    settle();
    ASSERT_TRUE(manager->state().failure);
    EXPECT_EQ(manager->state().failure->kind, entry.failure);
    EXPECT_EQ(manager->state().failedModel, "m");
    if (entry.failure == Kind::endpoint) {
      EXPECT_EQ(runtimeCalls, callsBefore) << "refused before the runtime is asked";
    }
  }
  // Holds for all the cases together, since the list is not cleared in between.
  EXPECT_TRUE(ready.empty());
}

TEST_F(OllamaModelManagerTests, SelectIgnoresCallsWhileBusyAndRefusesBadNames) {
  // A name with a blank inside is refused within the call, so the state can be checked without
  // draining the queue.
  manager->select("bad name", endpoint(), {});
  EXPECT_EQ(manager->state().failure, OllamaModelFailure::of(Kind::invalidResponse));
  EXPECT_EQ(manager->state().failedModel, "bad name");
  EXPECT_EQ(manager->state().activeModel, std::nullopt);
  EXPECT_EQ(manager->state().stage, Stage::preparing);

  select("m");
  // A copy rather than a reference, since it is compared with the live state below. The queue is
  // not drained until then, so the first selection stays active.
  const auto busy = manager->state();
  EXPECT_EQ(busy.activeModel, "m");
  EXPECT_EQ(busy.failure, std::nullopt) << "cleared when an operation starts";
  const std::size_t changes = published.size();
  manager->select("other", endpoint(), {});
  // The busy check has to come before the name check, or this call would record a failure over the
  // running operation.
  manager->select("bad name", endpoint(), {});
  EXPECT_EQ(manager->state(), busy) << "ignored while busy, even a bad name";
  EXPECT_EQ(published.size(), changes);
  manager->cancel();
}

TEST_F(OllamaModelManagerTests, CancelDuringAPullPublishesNothingAfterwards) {
  testing::Gate release;
  std::atomic<bool> firstSent = false;
  pullHandler = [&](const httplib::Request&, httplib::Response& reply) {
    // A chunked reply lets the client read the first line while the rest is still held back. One
    // call of the provider writes everything and then ends the stream.
    reply.set_chunked_content_provider(
        "application/x-ndjson", [&](std::size_t, httplib::DataSink& sink) {
          const std::string first = "{\"status\":\"pulling\",\"total\":10,\"completed\":3}\n";
          sink.write(first.data(), first.size());
          firstSent = true;
          release.wait();
          const std::string rest = "{\"total\":10,\"completed\":9}\n{\"status\":\"success\"}\n";
          sink.write(rest.data(), rest.size());
          sink.done();
          return true;
        });
  };
  select("m");
  ASSERT_TRUE(testing::eventually([&] {
    queue.drain();
    // 3 of 10 has arrived, so the pull is really under way when it is cancelled.
    return manager->state().progress == 0.3;
  }));
  // The client can read the first line before the server's thread returns from writing it.
  EXPECT_TRUE(testing::eventually([&] { return firstSent.load(); }));
  manager->cancel();
  // Copied with no drain in between: cancel() changes the state before it returns.
  const auto cancelled = manager->state();
  EXPECT_EQ(cancelled.activeModel, std::nullopt);
  EXPECT_EQ(cancelled.progress, std::nullopt);
  EXPECT_EQ(cancelled.failure, std::nullopt);
  EXPECT_EQ(cancelled.stage, Stage::downloading) << "the stage keeps its value";
  const std::size_t changes = published.size();
  release.open();
  // The absence of a change cannot be polled for, so the late lines get real time to arrive. If
  // they were still followed, 0.9 or a success would show up in the state.
  std::this_thread::sleep_for(300ms);
  queue.drain();
  EXPECT_EQ(manager->state(), cancelled);
  EXPECT_EQ(published.size(), changes) << "nothing published after cancel()";
  EXPECT_TRUE(ready.empty());
}

TEST_F(OllamaModelManagerTests, OnlyTheLatestRefreshPublishes) {
  testing::Gate firstHeld;
  std::atomic<int> requests = 0;
  tagsHandler = [&](const httplib::Request&, httplib::Response& reply) {
    // The answer depends on the order of arrival: the request that comes first is answered last,
    // with the stale list.
    if (++requests == 1) {
      firstHeld.wait();
      reply.set_content(R"({"models":[{"name":"old"}]})", "application/json");
    } else {
      reply.set_content(R"({"models":[{"name":"new"}]})", "application/json");
    }
  };
  bool firstDone = false;
  manager->refresh(endpoint(), [&] { firstDone = true; });
  // Without this wait the second refresh could reach the server first and be the one that is held.
  EXPECT_TRUE(testing::eventually([&] { return requests == 1; }));
  manager->refresh(endpoint());
  // Returns although the first request is still held, because isRefreshing belongs to the latest
  // refresh.
  settle();
  ASSERT_EQ(manager->state().models.size(), 1u);
  EXPECT_EQ(manager->state().models[0].name, "new");
  const auto after = manager->state();
  firstHeld.open();
  // The completion of a superseded refresh still runs, so a caller waiting for it is not left
  // hanging. Its arrival also shows that the old answer has been dealt with before the state is
  // compared.
  EXPECT_TRUE(testing::eventually([&] {
    queue.drain();
    return firstDone;
  }));
  EXPECT_EQ(manager->state(), after) << "the superseded refresh changes nothing";
}

TEST_F(OllamaModelManagerTests, RefreshKeepsOrClearsTheCatalogByEndpoint) {
  tagsBefore = R"({"models":[{"name":"a"}]})";
  manager->refresh(endpoint());
  settle();
  ASSERT_EQ(manager->state().models.size(), 1u);
  // Same endpoint, so the failure only sets catalogUnavailable beside the list already known.
  tagsStatus = 500;
  manager->refresh(endpoint());
  settle();
  EXPECT_EQ(manager->state().models.size(), 1u) << "a failing refresh keeps the list";
  EXPECT_TRUE(manager->state().catalogUnavailable);

  // Leaves a failure in the state, so that the next refresh has one to clear.
  manager->select("bad name", endpoint(), {});
  manager->refresh("http://localhost:9/v1");
  // Checked before any drain: changing the endpoint drops the old list and the failure within the
  // call, and models of one server are not shown under another.
  EXPECT_TRUE(manager->state().models.empty()) << "cleared before the answer";
  EXPECT_EQ(manager->state().failure, std::nullopt);
  EXPECT_TRUE(manager->state().isRefreshing);
  settle();
  EXPECT_TRUE(manager->state().catalogUnavailable);
}

// The list of another account's server on a local port is never asked for or shown; the sheet
// shows why instead.
TEST_F(OllamaModelManagerTests, TheCatalogOfAServerOfAnotherAccountIsNotAskedFor) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "a server of another account needs root to start";
  }
  const auto foreign = testing::ForeignLoopbackServer::start("127.0.0.33", 11434);
  ASSERT_NE(foreign, nullptr);
  manager->refresh("http://127.0.0.33:11434/v1");
  settle();
  EXPECT_TRUE(manager->state().catalogUnavailable);
  EXPECT_TRUE(manager->state().models.empty());
  EXPECT_EQ(manager->state().failure, OllamaModelFailure::of(Kind::foreignServer));
  // The owner is looked up before anything is sent, so the other server does not see even one
  // request.
  EXPECT_TRUE(foreign->requests().empty());
}

// Nor is the list of a local server whose owner the kernel's tables cannot tell; the user's own
// is asked as before.
TEST_F(OllamaModelManagerTests, TheCatalogOfAServerWhoseOwnerCannotBeToldIsNotAskedFor) {
  std::atomic<int> asked = 0;
  tagsHandler = [&](const httplib::Request&, httplib::Response& reply) {
    ++asked;
    reply.set_content(tagsAfter, "application/json");
  };
  // The server runs in the test's own process, so the real tables name the user as its owner and
  // the list is fetched.
  manager->refresh(endpoint());
  settle();
  EXPECT_EQ(manager->state().models.size(), 1u);
  EXPECT_EQ(asked, 1);

  // An empty folder in place of /proc holds no tables, so the lookup finds no owner. An unknown
  // owner is treated like a foreign one as far as asking goes.
  const testing::TemporaryDirectory unreadable;
  makeManager(unreadable.path());
  manager->refresh(endpoint());
  settle();
  EXPECT_TRUE(manager->state().catalogUnavailable);
  EXPECT_TRUE(manager->state().models.empty());
  // Still the single request of the first manager.
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace corvane
