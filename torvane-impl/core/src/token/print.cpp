#include "token/print.h"

namespace torvane::token {

base::String Print(const TokenStream& ts, Range range) {
  base::String out;
  // `glue` is true when the next token must follow without a space.
  bool glue = true;
  for (uint32_t i = range.begin; i < range.end && i < ts.size(); ++i) {
    const Token& t = ts[i];
    if (t.kind == Kind::Close) {
      switch (t.delim()) {
        case Delim::Paren: out += ')'; break;
        case Delim::Bracket: out += ']'; break;
        case Delim::Brace: out += (ts[i - t.partner].partner == 1 ? "}" : " }"); break;
        case Delim::None: continue;
      }
      glue = false;
      continue;
    }
    if (t.kind == Kind::Open && t.delim() == Delim::None) continue;
    if (!glue) out += ' ';
    glue = false;
    switch (t.kind) {
      case Kind::Ident:
        if (t.IsRaw()) out += "r#";
        out += t.text;
        break;
      case Kind::Punct:
        out += t.text;
        glue = t.IsJoint();
        break;
      case Kind::Literal: out += t.text; break;
      case Kind::Open:
        out += t.delim() == Delim::Paren ? '(' : t.delim() == Delim::Bracket ? '[' : '{';
        glue = t.delim() != Delim::Brace || t.partner == 1;
        break;
      case Kind::Close: break;
    }
  }
  return out;
}

base::String Print(const TokenStream& ts) {
  return Print(ts, Range{0, static_cast<uint32_t>(ts.size())});
}

}  // namespace torvane::token
