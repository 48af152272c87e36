/*
 * Walks the text once, gathering characters into a token that ends at a blank outside quotes or at
 * the end of the text.
 */
#include "platform/os/command_text.h"

namespace qv::os {

std::vector<std::string> split_command_text(std::string_view text) {
  std::vector<std::string> out;
  std::string tok;
  bool in_token = false;  // a token has begun (perhaps an empty quoted one)
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      // Quotes join with their neighbours: a"b c"d gives the one token ab cd.
      in_token = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_token) out.push_back(std::move(tok));
      tok.clear();
      in_token = false;
    } else {
      tok += c;
      in_token = true;
    }
  }
  if (in_token) out.push_back(std::move(tok));
  return out;
}

}  // namespace os
