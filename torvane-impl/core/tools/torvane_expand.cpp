// torvane-expand FILE.rs [--provide] [--emit-wire OUT] [--tokens]
//
// Prints what #[derive(Error)] generates for every top-level struct, enum and union of
// FILE.rs whose derive list names `Error`: a `// Name` line, then the canonical text of
// the expansion. Each item goes to the engine as rustc would hand it over: with its
// other attributes, without the derive attribute itself. `--provide` expands as for a
// compiler with `error_generic_member_access`. `--emit-wire OUT` also writes the bridge
// input buffer of the first such item (of the whole file when there is none) to OUT,
// which is how the wire fuzzer's seeds are made. `--tokens` prints the lexed tokens
// and their spans instead, one line each, in the form tools/lex_vs_rustc.py compares
// with what rustc hands a proc macro.
#include <cstdio>       // std::fprintf
#include <cstring>      // std::strcmp
#include <fstream>      // std::ifstream, std::ofstream
#include <iostream>     // std::cout, std::cerr
#include <iterator>     // std::istreambuf_iterator
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <vector>       // std::vector

#include "base/arena.h"
#include "base/check.h"
#include "derive/expand.h"
#include "lex/lex.h"
#include "token/builder.h"
#include "token/print.h"
#include "std_interop.h"
#include "wire/wire.h"

namespace {

using torvane::token::Kind;
using torvane::token::Range;
using torvane::token::Token;
using torvane::token::TokenStream;

struct DeriveItem {
  std::string_view name;
  TokenStream input;
};

bool IsOuterAttribute(const TokenStream& ts, uint32_t i) {
  return ts[i].IsPunct('#') && i + 1 < ts.size() &&
         ts[i + 1].IsOpen(torvane::token::Delim::Bracket);
}

// `#[derive(...)]` whose list holds a path ending in `Error`.
bool DerivesError(const TokenStream& ts, Range attr) {
  uint32_t bracket = attr.begin + 1;
  uint32_t close = bracket + ts[bracket].partner;
  uint32_t i = bracket + 1;
  if (i + 1 >= close || !ts[i].IsIdent("derive") ||
      !ts[i + 1].IsOpen(torvane::token::Delim::Paren) || torvane::token::Next(ts, i + 1) != close) {
    return false;
  }
  uint32_t paren = i + 1;
  const Token* last = nullptr;
  for (uint32_t k = paren + 1; k < paren + ts[paren].partner; k = torvane::token::Next(ts, k)) {
    if (ts[k].IsPunct(',')) {
      if (last != nullptr && last->kind == Kind::Ident && last->text == "Error") return true;
      last = nullptr;
    } else {
      last = &ts[k];
    }
  }
  return last != nullptr && last->kind == Kind::Ident && last->text == "Error";
}

// The end of the item starting at `i`: past its first top-level `;`, or past its body
// braces when they are not inside `<...>` (a const generic default).
uint32_t ItemEnd(const TokenStream& ts, uint32_t i) {
  int angle = 0;
  for (uint32_t k = i; k < ts.size(); k = torvane::token::Next(ts, k)) {
    const Token& t = ts[k];
    bool arrow = k > i && ts[k - 1].IsJoint() && (ts[k - 1].IsPunct('-') || ts[k - 1].IsPunct('='));
    if (t.IsPunct(';')) return k + 1;
    if (t.IsPunct('<')) ++angle;
    if (t.IsPunct('>') && !arrow && angle > 0) --angle;
    if (t.IsOpen(torvane::token::Delim::Brace) && angle == 0) return torvane::token::Next(ts, k);
  }
  return static_cast<uint32_t>(ts.size());
}

// The name of a struct, enum or union item whose head starts at `i`, or empty.
std::string_view DeriveTarget(const TokenStream& ts, uint32_t i, uint32_t end) {
  if (i < end && ts[i].IsIdent("pub")) {
    ++i;
    if (i < end && ts[i].IsOpen(torvane::token::Delim::Paren)) i = torvane::token::Next(ts, i);
  }
  if (i + 1 >= end || ts[i + 1].kind != Kind::Ident) return {};
  if (ts[i].IsIdent("struct") || ts[i].IsIdent("enum") || ts[i].IsIdent("union")) {
    return ts[i + 1].text;
  }
  return {};
}

std::vector<DeriveItem> FindDeriveItems(const TokenStream& ts) {
  std::vector<DeriveItem> items;
  uint32_t i = 0;
  while (i < ts.size()) {
    if (ts[i].IsPunct('#') && i + 2 < ts.size() && ts[i + 1].IsPunct('!')) {
      i = torvane::token::Next(ts, i + 2);  // an inner attribute of the file
      continue;
    }
    std::vector<Range> attrs;
    bool derive = false;
    while (i < ts.size() && IsOuterAttribute(ts, i)) {
      Range attr{i, torvane::token::Next(ts, i + 1)};
      if (!derive && DerivesError(ts, attr)) {
        derive = true;  // rustc hands the item over without this attribute
      } else {
        attrs.push_back(attr);
      }
      i = attr.end;
    }
    if (i >= ts.size()) break;
    uint32_t end = ItemEnd(ts, i);
    std::string_view name = DeriveTarget(ts, i, end);
    if (derive && !name.empty()) {
      torvane::token::Builder b;
      for (Range a : attrs) b.Append(ts, a);
      b.Append(ts, Range{i, end});
      DeriveItem item{name, b.Take()};
      // Literals are numbered within the input the engine sees.
      uint32_t literals = 0;
      for (Token& t : item.input) {
        if (t.kind == Kind::Literal) t.origin = ++literals;
      }
      items.push_back(std::move(item));
    }
    i = end > i ? end : i + 1;
  }
  return items;
}

std::string Where(const torvane::lex::Lexed& l, torvane::token::SpanId id) {
  return torvane::lex::FormatRange(l, id, id);
}

// Tokens as words (`r#x`, `+~` for joint punctuation, `L:text` for literals, delimiters
// for groups), then the span of each (whole, open and close for a group) joined by " | ".
void DumpTokens(const torvane::lex::Lexed& l) {
  std::string words, spans;
  for (size_t i = 0; i < l.tokens.size(); ++i) {
    const Token& t = l.tokens[i];
    std::string word, span;
    int d = static_cast<int>(t.flag);  // Paren, Brace, Bracket, None
    switch (t.kind) {
      case Kind::Ident: word = (t.IsRaw() ? "r#" : "") + std::string(t.text); break;
      case Kind::Punct: word = std::string(t.text) + (t.IsJoint() ? "~" : ""); break;
      case Kind::Literal: word = "L:" + std::string(t.text); break;
      case Kind::Open:
        word = std::string(1, "({[<"[d & 3]);
        span = Where(l, t.span) + " " + Where(l, t.open_span) + " " +
               Where(l, l.tokens[i + t.partner].span);
        break;
      case Kind::Close: word = std::string(1, ")}]>"[d & 3]); break;
    }
    if (t.kind != Kind::Open && t.kind != Kind::Close) span = Where(l, t.span);
    words += (i > 0 ? " " : "") + word;
    spans += (i > 0 ? " | " : "") + span;
  }
  std::cout << words << "\n" << spans << "\n";
}

bool ReadFile(const char* path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const char* path, const torvane::base::Vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int Usage() {
  std::cerr << "usage: torvane-expand FILE.rs [--provide] [--emit-wire OUT] [--tokens]\n";
  return 2;
}

int Run(int argc, char** argv) {
  const char* file = nullptr;
  const char* wire_out = nullptr;
  bool dump_tokens = false;
  torvane::derive::Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--provide") == 0) {
      options.provide = true;
    } else if (std::strcmp(argv[i], "--tokens") == 0) {
      dump_tokens = true;
    } else if (std::strcmp(argv[i], "--emit-wire") == 0 && i + 1 < argc) {
      wire_out = argv[++i];
    } else if (argv[i][0] != '-' && file == nullptr) {
      file = argv[i];
    } else {
      return Usage();
    }
  }
  if (file == nullptr) return Usage();
  std::string source;
  if (!ReadFile(file, &source)) {
    std::cerr << file << ": cannot read\n";
    return 1;
  }

  torvane::base::Arena arena;
  torvane::base::ArenaScope scope(arena);
  torvane::lex::Lexed lexed = torvane::lex::Lex(source);
  if (lexed.error) {
    for (const torvane::error::Message& m : lexed.error->messages()) {
      const torvane::lex::SourceSpan& s = lexed.spans[m.first];
      std::cerr << file << ":" << s.line_lo << ":" << s.col_lo << ": " << m.text << "\n";
    }
    return 1;
  }
  if (dump_tokens) {
    DumpTokens(lexed);
    return 0;
  }
  std::vector<DeriveItem> items = FindDeriveItems(lexed.tokens);
  if (wire_out != nullptr &&
      !WriteFile(wire_out,
                 torvane::wire::EncodeInput(items.empty() ? lexed.tokens : items.front().input))) {
    std::cerr << wire_out << ": cannot write\n";
    return 1;
  }
  for (const DeriveItem& item : items) {
    TokenStream out = torvane::derive::DeriveError(item.input, options);
    std::cout << "// " << item.name << "\n" << torvane::token::Print(out) << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const torvane::base::InternalError& e) {
    std::fprintf(stderr, "internal error: CHECK(%s) failed at %s:%d\n", e.condition, e.file,
                 e.line);
    return 3;
  }
}
