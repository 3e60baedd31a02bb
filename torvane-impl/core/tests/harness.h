// Runs the real expansion on Rust source text: the generated tokens as canonical text,
// or the compile errors as "message @ line:col-line:col" lines; and the same laid out
// for the golden files, with the spans tokens carry marked.
#pragma once

#include <string>       // std::string
#include <string_view>  // std::string_view
#include <vector>       // std::vector

#include "base/arena.h"
#include "derive/expand.h"
#include "layout/layout.h"
#include "lex/lex.h"
#include "std_interop.h"
#include "syntax/parse.h"
#include "token/print.h"

namespace torvane::testing {

// The lexer never makes invisible groups, so sources spell them `$( .. )`: the `$` is
// dropped and the parentheses become an invisible group.
inline token::TokenStream MakeInvisibleGroups(const token::TokenStream& in) {
  token::TokenStream out;
  std::vector<uint32_t> open;
  for (uint32_t i = 0; i < in.size(); ++i) {
    token::Token t = in[i];
    if (t.IsPunct('$') && i + 1 < in.size() && in[i + 1].IsOpen(token::Delim::Paren)) {
      if (!out.empty() && out.back().kind == token::Kind::Punct) out.back().flag = 0;
      continue;
    }
    bool invisible = i > 0 && in[i - 1].IsPunct('$');
    if (t.kind == token::Kind::Open) {
      if (invisible) t.flag = static_cast<uint8_t>(token::Delim::None);
      open.push_back(static_cast<uint32_t>(out.size()));
    } else if (t.kind == token::Kind::Close) {
      uint32_t o = open.back();
      open.pop_back();
      t.flag = out[o].flag;
      t.partner = out[o].partner = static_cast<uint32_t>(out.size()) - o;
    }
    out.push_back(t);
  }
  return out;
}

// One item lexed (with `$( .. )` turned into invisible groups) over a tree, in an arena
// of its own; the tree refers to `tokens`, which a test may still change before parsing.
struct Item {
  explicit Item(std::string_view source)
      : scope(arena),
        lexed(lex::Lex(source)),
        tokens(lexed.error ? token::TokenStream() : MakeInvisibleGroups(lexed.tokens)),
        tree(tokens) {}
  error::Result<syntax::DeriveInput> Parse() { return syntax::ParseDeriveInput(tree); }

  base::Arena arena;
  base::ArenaScope scope;
  lex::Lexed lexed;
  token::TokenStream tokens;
  syntax::Tree tree;
};

// A table row: an input text and the text a test expects from it.
struct TextCase {
  const char* input;
  const char* expected;
};

struct Expansion {
  std::string text;    // the generated tokens, empty when the expansion failed
  std::string errors;  // one line per message, empty on success
};

inline std::string FormatErrors(const lex::Lexed& lexed, const error::Error& e) {
  std::string out;
  for (const error::Message& m : e.messages()) {
    if (!out.empty()) out += '\n';
    out += std::string(m.text) + " @ " + lex::FormatRange(lexed, m.first, m.last);
  }
  return out;
}

inline Expansion Expand(std::string_view source) {
  Item item(source);
  if (item.lexed.error) return {"", "lex: " + FormatErrors(item.lexed, *item.lexed.error)};
  auto result = derive::TryDeriveError(item.tokens);
  if (!result.ok()) return {"", FormatErrors(item.lexed, result.error())};
  return {token::Print(result.value()), ""};
}

// The whole answer, fallback included, as canonical text.
inline std::string ExpandAll(std::string_view source) {
  Item item(source);
  if (item.lexed.error) return "lex: " + FormatErrors(item.lexed, *item.lexed.error);
  return token::Print(derive::DeriveError(item.tokens));
}

// Labels a run of input spans with the source range it covers, `@line:col-line:col`,
// and ` (resolved at the call site)` or ` (resolved at @line:col-line:col)` for tokens
// that resolve names elsewhere.
inline layout::SpanLabel SourceRanges(const lex::Lexed& lexed) {
  return [&lexed](token::SpanId first, token::SpanId last, token::SpanId resolved_at) {
    std::string label =
        "@" + lex::FormatRange(lexed, token::LocationOf(first), token::LocationOf(last));
    if (first & token::kResolvedAtCallSite) label += " (resolved at the call site)";
    if (resolved_at != token::kCallSite) {
      label += " (resolved at @" + lex::FormatRange(lexed, resolved_at, resolved_at) + ")";
    }
    return label;
  };
}

// The generated items laid out one after another, each token run with an input span
// marked `«tokens»@line:col-line:col`; or the errors, as `Expand` gives them.
inline std::string ReviewExpansion(std::string_view source) {
  Item item(source);
  if (item.lexed.error) return "lex: " + FormatErrors(item.lexed, *item.lexed.error) + "\n";
  auto result = derive::TryDeriveError(item.tokens);
  if (!result.ok()) return "errors:\n" + FormatErrors(item.lexed, result.error()) + "\n";
  return layout::LayoutItems(result.value(), SourceRanges(item.lexed));
}

// The whole answer, compile errors and placeholders included, laid out and marked.
inline std::string ReviewAll(std::string_view source) {
  Item item(source);
  if (item.lexed.error) return "lex: " + FormatErrors(item.lexed, *item.lexed.error) + "\n";
  return layout::LayoutItems(derive::DeriveError(item.tokens), SourceRanges(item.lexed));
}

}  // namespace torvane::testing
