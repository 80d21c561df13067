/*
 * Copies a request's strings and builds over them the null-terminated pointer arrays that execve
 * takes.
 */
#include <unistd.h>

#include <PlatformKit/Detail/ExecArrays.hpp>

namespace corvane::Detail {
namespace {

std::vector<char*> terminatedList(std::vector<std::string>& texts) {
  std::vector<char*> list;
  list.reserve(texts.size() + 1);
  for (std::string& text : texts) {
    list.push_back(text.data());
  }
  list.push_back(nullptr);
  return list;
}

}  // namespace

ExecArrays::ExecArrays(const ChildProcess::Request& request)
    : arguments_(request.command), ownEnvironment_(!request.environment) {
  if (request.environment) {
    for (const auto& [name, value] : *request.environment) {
      variables_.push_back(name + "=" + value);
    }
  }
  // Taken only once both string vectors are complete: a later push_back could move the strings and
  // leave these pointers dangling.
  argumentList_ = terminatedList(arguments_);
  variableList_ = terminatedList(variables_);
}

char* const* ExecArrays::environment() {
  // An empty map still counts as given, so the program then starts with no variables.
  return ownEnvironment_ ? environ : variableList_.data();
}

}  // namespace corvane::Detail
