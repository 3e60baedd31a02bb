#include "error/error.h"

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

}  // namespace torvane::error
