/*
 * Splices a detail into the first `{}` of a message; a message without one is returned as it is,
 * without interning.
 */
#include "lex/messages.h"

#include "base/string.h"

#include "base/arena.h"

namespace torvane::lex::msg {

base::StringView Fill(base::StringView message, base::StringView detail) {
  size_t at = message.find("{}");
  if (at == base::StringView::npos) return message;
  base::String text(message.substr(0, at));
  text += detail;
  text += message.substr(at + 2);
  return base::Arena::Current().Intern(text);
}

}  // namespace torvane::lex::msg
