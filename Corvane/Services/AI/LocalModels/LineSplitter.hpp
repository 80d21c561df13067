// Cuts a byte stream that arrives in pieces into lines: a line ends at LF, and a CR just before
// the LF is dropped with it. What follows the last LF waits for more, or for `finish`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class LineSplitter {
 public:
  // The lines that `chunk` completes, in order.
  [[nodiscard]] std::vector<std::string> feed(std::string_view chunk);
  // The unterminated rest as a last line, if there is any.
  [[nodiscard]] std::vector<std::string> finish();

 private:
  std::string pending_;
};

}  // namespace corvane
