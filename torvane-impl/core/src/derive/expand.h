// The expansion driver: parse, build the model, validate, generate; on failure the
// compile errors followed by placeholder implementations.
#pragma once

#include "error/error.h"
#include "token/token.h"

namespace torvane::derive {

// The whole answer for one `#[derive(Error)]` input. Never fails.
token::TokenStream DeriveError(const token::TokenStream& input);

// The errors of the same input, or its generated tokens: for tests, which compare the
// messages and spans themselves.
error::Result<token::TokenStream> TryDeriveError(const token::TokenStream& input);

}  // namespace torvane::derive
