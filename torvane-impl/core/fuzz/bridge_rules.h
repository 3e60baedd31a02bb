// The bridge's decoding rules (torvane-impl/src/bridge.rs), mirrored to check what the
// engine answers: every record of an output buffer must become a token there, with the
// identifier, punctuation and literal text that proc_macro's constructors accept
// (`Ident::new`, `Ident::new_raw`, `Punct::new`, `str::parse::<Literal>`), valid UTF-8,
// span ids (less the bit that resolves at the call site) and literal numbers inside
// the input's tables, balanced groups, and a resolution record only right before an
// identifier (the bridge would apply a stray one to the next identifier; the engine never
// writes one).
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // uint8_t, uint32_t

#include "base/string_view.h"
#include "lex/lex.h"
#include "token/token.h"
#include "token/unicode.h"
#include "wire/wire.h"

namespace torvane::fuzz {

// The bridge's tables for an input stream: span ids 0 (the call site) to `spans - 1`,
// literal numbers 1 to `literals`.
struct InputTables {
  uint32_t spans = 1;
  uint32_t literals = 0;
};

inline InputTables TablesOf(const token::TokenStream& input) {
  InputTables tables;
  for (const token::Token& t : input) {
    tables.spans += t.kind == token::Kind::Open ? 3 : t.kind == token::Kind::Close ? 0 : 1;
    if (t.kind == token::Kind::Literal) ++tables.literals;
  }
  return tables;
}

// Text `Ident::new` (or `Ident::new_raw` when `raw`) takes: valid UTF-8, `_` or XID_Start
// then XID_Continue; a raw identifier is none of `_ crate self super Self`.
inline bool IsAcceptedIdent(base::StringView text, bool raw) {
  if (text.empty() || token::FirstInvalidUtf8(text) != text.size()) return false;
  for (size_t i = 0; i < text.size();) {
    token::Decoded d = token::DecodeAt(text, i);
    if (!(i == 0 ? token::IsIdStart(d.cp) : token::IsIdContinue(d.cp))) return false;
    i += d.len;
  }
  if (!raw) return true;
  return text != "_" && text != "crate" && text != "self" && text != "super" && text != "Self";
}

// Text `str::parse::<Literal>` takes: exactly one literal token and nothing around it,
// or `-` right before a number. The engine's lexer stands in for rustc's.
inline bool IsAcceptedLiteral(base::StringView text) {
  if (token::FirstInvalidUtf8(text) != text.size()) return false;
  lex::Lexed lexed = lex::Lex(text);
  if (lexed.error) return false;
  const token::TokenStream& ts = lexed.tokens;
  if (ts.size() == 1) return ts[0].kind == token::Kind::Literal && ts[0].text == text;
  if (ts.size() != 2 || !ts[0].IsPunct('-') || ts[1].kind != token::Kind::Literal) return false;
  token::LitKind kind = ts[1].lit_kind();
  return (kind == token::LitKind::Int || kind == token::LitKind::Float) &&
         ts[1].text == text.substr(1);
}

// Whether rustc could have handed the bridge these tokens: every identifier and literal
// is one the constructors accept. Only for such inputs must the output be accepted.
inline bool IsAcceptedInput(const token::TokenStream& input) {
  for (const token::Token& t : input) {
    if (t.kind == token::Kind::Ident && !IsAcceptedIdent(t.text, t.IsRaw())) return false;
    if (t.kind == token::Kind::Literal && !IsAcceptedLiteral(t.text)) return false;
  }
  return true;
}

// Whether the bridge decodes the output buffer `data[0..len)` of an expansion whose input
// had `tables`.
inline bool IsAcceptedOutput(const uint8_t* data, size_t len, InputTables tables) {
  size_t at = 0;
  size_t depth = 0;
  auto u32_at = [&](size_t i) {
    return uint32_t{data[i]} | uint32_t{data[i + 1]} << 8 | uint32_t{data[i + 2]} << 16 |
           uint32_t{data[i + 3]} << 24;
  };
  bool resolving = false;  // a ResolvedAt record came last
  while (at < len) {
    auto tag = static_cast<wire::Tag>(data[at++]);
    uint32_t span = 0;
    bool ident = tag == wire::Tag::Ident || tag == wire::Tag::RawIdent;
    if (resolving && !ident) return false;
    resolving = false;
    switch (tag) {
      case wire::Tag::Ident:
      case wire::Tag::RawIdent:
      case wire::Tag::Literal: {
        if (len - at < 4) return false;
        uint32_t n = u32_at(at);
        at += 4;
        if (len - at < 4 || len - at - 4 < n) return false;
        base::StringView text(reinterpret_cast<const char*>(data + at), n);
        at += n;
        bool ok = tag == wire::Tag::Literal ? IsAcceptedLiteral(text)
                                            : IsAcceptedIdent(text, tag == wire::Tag::RawIdent);
        if (!ok) return false;
        span = u32_at(at);
        at += 4;
        break;
      }
      case wire::Tag::PunctAlone:
      case wire::Tag::PunctJoint:
        if (len - at < 5) return false;
        if (base::StringView("!#$%&'*+,-./:;<=>?@^|~").find(static_cast<char>(data[at])) ==
            base::StringView::npos) {
          return false;
        }
        span = u32_at(at + 1);
        at += 5;
        break;
      case wire::Tag::CopyLiteral: {
        if (len - at < 8) return false;
        uint32_t number = u32_at(at);
        if (number == 0 || number > tables.literals) return false;
        span = u32_at(at + 4);
        at += 8;
        break;
      }
      case wire::Tag::Open:
        if (len - at < 5 || data[at] > static_cast<uint8_t>(token::Delim::None)) return false;
        span = u32_at(at + 1);
        at += 5;
        ++depth;
        break;
      case wire::Tag::Close:
        if (depth == 0) return false;
        --depth;
        break;
      case wire::Tag::ResolvedAt:
        if (len - at < 4) return false;
        span = u32_at(at);
        at += 4;
        resolving = true;
        break;
      default:
        return false;
    }
    if ((span & ~token::kResolvedAtCallSite) >= tables.spans) return false;
  }
  return depth == 0 && !resolving;
}

}  // namespace torvane::fuzz
