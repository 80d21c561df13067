/*
 * Gives the text sent back to the model, falling back to the reply parser's answer when an
 * assistant message yields no prose.
 */
#include "Services/AI/AIMessage.hpp"

#include "Services/AI/AIReplyParser.hpp"
#include "Services/AI/TovikActionParser.hpp"

namespace corvane {

std::string AIMessage::apiContent() const {
  if (role != Role::assistant) {
    return content;
  }
  std::string prose = TovikActionParser::parse(content).displayText;
  return prose.empty() ? AIReplyParser::displayText(content).answer : prose;
}

}  // namespace corvane
