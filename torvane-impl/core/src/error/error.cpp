/*
 * Renders errors as tokens and turns a failed internal check into an error, building its text in a
 * stack buffer.
 */
#include "error/error.h"

#include <cstring>  // std::memcpy

#include "base/arena.h"
#include "base/check.h"
#include "error/messages.h"
#include "token/builder.h"

namespace torvane::error {

token::TokenStream Error::ToTokens() const {
  token::Builder b;
  for (const Message& m : messages_) {
    b.Span(m.first).Code("::core::compile_error!");
    b.Span(m.last).Open(token::Delim::Brace).StringLiteral(m.text).Close();
  }
  return b.Take();
}

Error FromInternalError(const base::InternalError& e) {
  char text[512];
  size_t head = msg::InternalError.size();
  static_assert(msg::InternalError.size() + 2 < sizeof text);
  // The location is written first, `head + 2` bytes in, so the message and `: ` are added only
  // when there is one.
  size_t tail = base::FormatLocation(e, text + head + 2, sizeof text - head - 2);
  if (tail == 0) return Error(msg::InternalError, token::kCallSite);
  std::memcpy(text, msg::InternalError.data(), head);
  text[head] = ':';
  text[head + 1] = ' ';
  // `Message` holds only a view, so the text must outlive this stack buffer.
  base::StringView located = base::Arena::Current().Intern(base::StringView(text, head + 2 + tail));
  return Error(located, token::kCallSite);
}

}  // namespace torvane::error
