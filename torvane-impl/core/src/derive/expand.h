// The expansion driver: parse, build the model, validate, generate; on failure the
// compile errors followed by placeholder implementations.
#pragma once

#include "error/error.h"
#include "syntax/tree.h"
#include "token/token.h"

namespace torvane::derive {

// One input's expansion in two steps, parsing the item and then the rest, so that the
// C ABI entry can still answer with the placeholder implementations of a parsed item
// when an internal error interrupts the rest.
class Derivation {
 public:
  explicit Derivation(const token::TokenStream& input);
  Derivation(const Derivation&) = delete;
  Derivation& operator=(const Derivation&) = delete;

  bool parsed() { return input_.ok(); }
  // The parse error's tokens; or the generated implementations; or the errors of a
  // rejected item followed by its placeholder implementations.
  token::TokenStream Expand();
  // `error` followed by the placeholder implementations; only for a parsed item.
  token::TokenStream Fallback(const error::Error& error);

 private:
  syntax::Tree tree_;
  error::Result<syntax::DeriveInput> input_;
};

// Not used by the product (the C ABI entry drives a `Derivation` itself): for tests, the
// benchmark, fuzz targets and tools.
//
// The whole answer for one `#[derive(Error)]` input. Never fails.
token::TokenStream DeriveError(const token::TokenStream& input);

// The errors of the same input, or its generated tokens: for tests, which compare the
// messages and spans themselves.
error::Result<token::TokenStream> TryDeriveError(const token::TokenStream& input);

}  // namespace torvane::derive
