// The bridge's decoding rules (torvane-impl/src/bridge.rs), mirrored to check what the
// engine answers: the bridge must turn every output buffer into tokens, with the
// identifier, punctuation and literal text that proc_macro's constructors accept
// (`Ident::new`, `Ident::new_raw`, `Punct::new`, `str::parse::<Literal>`), valid UTF-8,
// span ids (less the bit that resolves at the call site), literal and identifier
// numbers inside their tables, every run's trees present, every group placed once, and
// a resolution record only right before an identifier's record. And the tokens it builds
// must be the engine's answer. The fixed cases of tests/bridge_rules.cases hold this copy
// and the bridge itself to the same verdicts.
#pragma once

#include <cstddef>   // size_t
#include <cstdint>   // uint8_t, uint32_t
#include <optional>  // std::optional
#include <utility>   // std::move, std::pair
#include <vector>    // std::vector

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

// The characters `Punct::new` accepts.
inline constexpr base::StringView kPunctuation = "!#$%&'*+,-./:;<=>?@^|~";

// The tokens the bridge builds from the output buffer `data[0..len)` of an expansion
// whose input had `tables`, in the engine's model: what crosses of each token (a group's
// span on its Open, none on its Close; an identifier's text, rawness and `resolved_at`;
// a copied literal's `origin`, without its text), or nothing for a buffer the bridge
// rejects. Groups are kept as nodes and flattened at the end without recursion, so that
// any depth takes linear time.
inline std::optional<token::TokenStream> DecodeOutput(const uint8_t* data, size_t len,
                                                      InputTables tables) {
  // A tree of a run: a token, or the node of a group (`node` not kNone).
  struct Item {
    token::Token token;
    uint32_t node = token::kNone;
  };
  struct Node {
    token::Token open;
    std::vector<Item> items;
  };
  std::vector<Node> nodes;
  std::vector<uint32_t> built;       // nodes not yet placed, the latest last
  std::vector<token::Token> idents;  // by number
  size_t at = 0;
  auto u32_at = [&](size_t i) {
    return uint32_t{data[i]} | uint32_t{data[i + 1]} << 8 | uint32_t{data[i + 2]} << 16 |
           uint32_t{data[i + 3]} << 24;
  };
  auto has = [&](size_t n) { return len - at >= n; };
  auto span_ok = [&](uint32_t span) { return (span & ~token::kResolvedAtCallSite) < tables.spans; };
  // One tree record (after any resolution record) into `out`; false if rejected.
  auto tree = [&](Item& out) {
    token::Token& t = out.token;
    bool resolving = false;
    if (has(1) && static_cast<wire::Tag>(data[at]) == wire::Tag::ResolvedAt) {
      if (!has(6)) return false;
      t.set_resolved_at(u32_at(at + 1));
      if (!span_ok(t.resolved_at())) return false;
      resolving = true;
      at += 5;
    }
    if (!has(1)) return false;
    auto tag = static_cast<wire::Tag>(data[at++]);
    bool ident =
        tag == wire::Tag::Ident || tag == wire::Tag::RawIdent || tag == wire::Tag::SameIdent;
    if (resolving && !ident) return false;
    switch (tag) {
      case wire::Tag::Ident:
      case wire::Tag::RawIdent:
      case wire::Tag::Literal: {
        if (!has(4)) return false;
        uint32_t n = u32_at(at);
        at += 4;
        if (!has(4) || len - at - 4 < n) return false;
        t.text = base::StringView(reinterpret_cast<const char*>(data + at), n);
        at += n;
        if (tag == wire::Tag::Literal) {
          t.kind = token::Kind::Literal;
          if (!IsAcceptedLiteral(t.text)) return false;
        } else {
          t.flag = tag == wire::Tag::RawIdent ? 1 : 0;
          if (!IsAcceptedIdent(t.text, t.flag != 0)) return false;
          idents.push_back(t);
        }
        break;
      }
      case wire::Tag::SameIdent: {
        if (!has(8)) return false;
        uint32_t number = u32_at(at);
        at += 4;
        if (number >= idents.size()) return false;
        t.text = idents[number].text;
        t.flag = idents[number].flag;
        break;
      }
      case wire::Tag::PunctAlone:
      case wire::Tag::PunctJoint: {
        if (!has(5)) return false;
        size_t which = kPunctuation.find(static_cast<char>(data[at++]));
        if (which == base::StringView::npos) return false;
        t.kind = token::Kind::Punct;
        t.text = kPunctuation.substr(which, 1);
        t.flag = tag == wire::Tag::PunctJoint ? 1 : 0;
        break;
      }
      case wire::Tag::CopyLiteral:
        if (!has(8)) return false;
        t.kind = token::Kind::Literal;
        t.set_origin(u32_at(at));
        if (t.origin() == 0 || t.origin() > tables.literals) return false;
        at += 4;
        break;
      case wire::Tag::Nested:
        if (built.empty()) return false;
        out.node = built.back();
        built.pop_back();
        return true;
      default: return false;
    }
    t.span = u32_at(at);
    at += 4;
    return span_ok(t.span);
  };
  // The `count` trees of a run.
  auto run = [&](uint32_t count, std::vector<Item>& items) {
    for (uint32_t i = 0; i < count; ++i) {
      Item item;
      if (!tree(item)) return false;
      items.push_back(item);
    }
    return true;
  };
  std::vector<Item> top;
  for (;;) {
    if (!has(1)) return std::nullopt;
    auto tag = static_cast<wire::Tag>(data[at++]);
    if (tag == wire::Tag::Stream) {
      if (!has(4)) return std::nullopt;
      uint32_t count = u32_at(at);
      at += 4;
      if (!run(count, top) || at != len || !built.empty()) return std::nullopt;
      break;
    }
    if (tag != wire::Tag::Group || !has(9) || data[at] > static_cast<uint8_t>(token::Delim::None)) {
      return std::nullopt;
    }
    Node node;
    node.open.kind = token::Kind::Open;
    node.open.flag = data[at];
    node.open.span = u32_at(at + 1);
    uint32_t count = u32_at(at + 5);
    at += 9;
    if (!span_ok(node.open.span) || !run(count, node.items)) return std::nullopt;
    nodes.push_back(std::move(node));
    built.push_back(static_cast<uint32_t>(nodes.size() - 1));
  }
  // Flattened with a stack of (items, next position) and the Opens waiting for Closes.
  token::TokenStream out;
  std::vector<std::pair<const std::vector<Item>*, size_t>> stack{{&top, 0}};
  std::vector<uint32_t> opens;
  while (!stack.empty()) {
    auto& [items, next] = stack.back();
    if (next == items->size()) {
      stack.pop_back();
      if (stack.empty()) break;
      token::Token close;
      close.kind = token::Kind::Close;
      close.flag = out[opens.back()].flag;
      close.partner = static_cast<uint32_t>(out.size()) - opens.back();
      out[opens.back()].partner = close.partner;
      opens.pop_back();
      out.push_back(close);
      continue;
    }
    const Item& item = (*items)[next++];
    if (item.node == token::kNone) {
      out.push_back(item.token);
      continue;
    }
    opens.push_back(static_cast<uint32_t>(out.size()));
    out.push_back(nodes[item.node].open);
    stack.push_back({&nodes[item.node].items, 0});
  }
  return out;
}

// Whether the bridge decodes the output buffer `data[0..len)` of an expansion whose input
// had `tables`.
inline bool IsAcceptedOutput(const uint8_t* data, size_t len, InputTables tables) {
  return DecodeOutput(data, len, tables).has_value();
}

// Whether the bridge's tokens `decoded` are the engine's `answer`: the same trees with
// the same spans, identifiers with the same text, rawness and resolution, punctuation
// with the same spacing, groups with the same delimiters, literals with the same text or
// copied from the same input literal.
inline bool SameAnswer(const token::TokenStream& answer, const token::TokenStream& decoded) {
  if (answer.size() != decoded.size()) return false;
  for (size_t i = 0; i < answer.size(); ++i) {
    const token::Token& a = answer[i];
    const token::Token& d = decoded[i];
    // A literal's kind does not cross: its text says it.
    if (a.kind != d.kind || (a.kind != token::Kind::Literal && a.flag != d.flag)) return false;
    switch (a.kind) {
      case token::Kind::Ident:
        if (a.text != d.text || a.span != d.span || a.resolved_at() != d.resolved_at())
          return false;
        break;
      case token::Kind::Literal:
        if (a.span != d.span || a.origin() != d.origin() || (a.origin() == 0 && a.text != d.text)) {
          return false;
        }
        break;
      case token::Kind::Punct:
        if (a.text != d.text || a.span != d.span) return false;
        break;
      case token::Kind::Open:
        if (a.span != d.span || a.partner != d.partner) return false;
        break;
      case token::Kind::Close: break;
    }
  }
  return true;
}

}  // namespace torvane::fuzz
