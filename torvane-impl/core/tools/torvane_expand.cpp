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
#include "derive_items.h"
#include "lex/lex.h"
#include "token/builder.h"
#include "token/print.h"
#include "std_interop.h"
#include "wire/wire.h"

namespace {

using torvane::token::Kind;
using torvane::token::Token;
using torvane::token::TokenStream;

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
  std::vector<torvane::testing::DeriveItem> items = torvane::testing::FindDeriveItems(lexed.tokens);
  if (wire_out != nullptr &&
      !WriteFile(wire_out,
                 torvane::wire::EncodeInput(items.empty() ? lexed.tokens : items.front().input))) {
    std::cerr << wire_out << ": cannot write\n";
    return 1;
  }
  for (const torvane::testing::DeriveItem& item : items) {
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
