// The helper attributes of one node (`#[error(...)]`, `#[source]`, `#[from]`,
// `#[backtrace]`) and the display argument tokens.
#pragma once

#include <cstdint>  // uint32_t
#include "base/optional.h"
#include "base/utility.h"
#include "base/vector.h"

#include "error/error.h"
#include "syntax/tree.h"
#include "token/builder.h"

namespace torvane::derive {

// The formatting trait a placeholder selects; the order is the sort order.
enum class Trait : uint8_t {
  Debug,
  Display,
  Octal,
  LowerHex,
  UpperHex,
  Pointer,
  Binary,
  LowerExp,
  UpperExp
};

// An identifier of display arguments that a leading-dot form became: `name` from `.name`,
// or `_N` from `.N` and `.N.M`.
struct MemberRef {
  uint32_t token = 0;  // its index in the arguments
  bool positional = false;
  uint32_t index = 0;  // N, when positional
};

// Display argument tokens and the field references among them.
struct ArgTokens {
  token::TokenStream tokens;
  base::Vector<MemberRef> members;
};

// A parsed `#[error("format", args...)]`. Copies are independent.
struct Display {
  const syntax::Attribute* attribute = nullptr;
  token::Token format;                  // the string literal
  token::TokenStream args;              // from the separating comma on; empty for none
  base::Vector<MemberRef> member_refs;  // into `args`
  bool needs_formatting = false;
  bool uses_as_display = false;
  // (field position, trait), kept sorted and free of duplicates.
  base::Vector<base::Pair<uint32_t, Trait>> field_traits;
};

// A parsed `#[error(transparent)]`.
struct TransparentAttr {
  const syntax::Attribute* attribute = nullptr;
  token::SpanId keyword_span = token::kCallSite;
};

struct Attrs {
  base::Optional<Display> display;
  const syntax::Attribute* source = nullptr;
  const syntax::Attribute* backtrace = nullptr;
  const syntax::Attribute* from = nullptr;
  base::Optional<TransparentAttr> transparent;

  // The span positional members take: the format literal's, else the `transparent`
  // keyword's, else none.
  base::Optional<token::SpanId> span() const;
};

namespace attr {

// Parses the helper attributes among `list`, in source order, into the empty `attrs`.
error::Status Get(const syntax::Tree& tree, syntax::AttrList list, Attrs& attrs);

// The error `text` over the whole attribute `a`.
error::Error AtAttribute(base::StringView text, const syntax::Tree& tree,
                         const syntax::Attribute* a);

}  // namespace attr

error::Status ParseErrorAttribute(const syntax::Tree& tree, Attrs& attrs,
                                  const syntax::Attribute& attribute);

// Copies the tokens of `range`, rewriting `.name`, `.0` and `.0.1` where an expression
// can begin into the field bindings `name`, `_0` and `_0.1`, each recorded as a member
// reference.
error::Result<ArgTokens> ParseTokenExpr(const token::TokenStream& ts, token::Range range,
                                        bool begin_expr);

}  // namespace torvane::derive
