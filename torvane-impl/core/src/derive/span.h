// The span generated code gives tokens that act on one field.
#pragma once

#include "derive/ast.h"

namespace torvane::derive {

// A named member's identifier span, or the span stored with a positional index.
inline token::SpanId member_span(const Member& member) {
  return member.named ? member.ident.span : member.span;
}

}  // namespace torvane::derive
