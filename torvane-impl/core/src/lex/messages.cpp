#include "lex/messages.h"

#include <string>  // std::string

#include "base/arena.h"

namespace torvane::lex::msg {

std::string_view Fill(std::string_view message, std::string_view detail) {
  size_t at = message.find("{}");
  if (at == std::string_view::npos) return message;
  std::string text(message.substr(0, at));
  text += detail;
  text += message.substr(at + 2);
  return base::Arena::Current().Intern(text);
}

}  // namespace torvane::lex::msg
