// A model server's answers are outside bytes, whoever runs the server: mutated replies, tool
// payloads and model lists are read or refused, and what is shown stays text a view can show.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Text.hpp>
#include <TestSupport/SeededFuzzing.hpp>

#include "Services/AI/AIClient.hpp"
#include "Services/AI/AIReplyParser.hpp"
#include "Services/AI/LocalModels/OllamaEndpoint.hpp"
#include "Services/AI/TovikActionParser.hpp"

namespace corvane {
namespace {

TEST(ModelReplyFuzzTests, MutatedRepliesGiveValidTextOrARefusal) {
  // Prose, a fenced block and a non-ASCII process name together give the mutations text, JSON
  // structure and multi-byte characters to break.
  const std::string payload =
      "Clean it.\n```tovik-json\n{\"summary\":\"Tidy up\",\"actions\":[{\"type\":\"cleanup\"},"
      "{\"type\":\"quitProcess\",\"pid\":42,\"name\":\"编辑器\"}]}\n```";
  const std::vector<std::string> corpus = {
      R"({"choices":[{"message":{"role":"assistant","content":"<think>plan</think>好的，清理缓存。","reasoning_content":"r"}}]})",
      R"({"message":{"role":"assistant","content":"（已思考完毕）"}})",
      payload,
      "<think>a\nb</think>\n```thinking\nc\n```\nanswer 答案",
      R"({"models":[{"name":"qwen3:4b","size":2500000000},{"name":"llama3.2:1b","size":1300000000}]})",
      R"({"status":"pulling manifest","digest":"sha256:ab","total":100,"completed":50})",
  };
  testing::fuzz(corpus, [](std::string_view input) {
    // Taken from the input because the two display parsers are held to valid text only when they
    // were given valid text. The content from `parseAssistant` is checked without that condition.
    const bool textIn = Text::isValidUTF8(input);
    const auto message = AIClient::parseAssistant(input);
    // A refusal is a correct answer to a broken reply, so only a message that was returned is
    // checked.
    if (message) {
      EXPECT_TRUE(Text::isValidUTF8(message->content));
    }
    const TovikActionParser::Parsed actions = TovikActionParser::parse(input);
    const AIReplyParser::Parsed shown = AIReplyParser::displayText(input);
    if (textIn) {
      EXPECT_TRUE(Text::isValidUTF8(actions.displayText));
      EXPECT_TRUE(Text::isValidUTF8(shown.answer));
      EXPECT_TRUE(Text::isValidUTF8(shown.thinking.value_or("")));
    }
    // Nothing is expected of these two results. The calls have to come back from any mutated
    // input, and the attribute keeps the compiler from warning about the unused values.
    [[maybe_unused]] const auto tags = OllamaEndpoint::decodeTags(input);
    [[maybe_unused]] const auto update = OllamaEndpoint::decodeUpdate(input);
  });
}

}  // namespace
}  // namespace corvane
