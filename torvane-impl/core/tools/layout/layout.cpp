#include "layout/layout.h"

#include <string_view>  // std::string_view

namespace torvane::layout {
namespace {

using token::Delim;
using token::Kind;
using token::Range;
using token::SpanId;
using token::Token;
using token::TokenStream;

// Keywords that introduce a brace group holding statements, items or arms.
constexpr std::string_view kBlockKeywords[] = {"impl", "fn",    "trait", "mod", "match",  "if",
                                               "else", "while", "loop",  "for", "unsafe", "extern"};

bool OneOf(std::string_view text, const std::string_view* begin, const std::string_view* end) {
  for (const std::string_view* k = begin; k != end; ++k) {
    if (*k == text) return true;
  }
  return false;
}

enum class Class : uint8_t { Word, Op, Open, Close, Empty };

// A unit of output: a word (identifier, literal, lifetime), an operator, a delimiter, or
// an empty group written as its two delimiters.
struct Piece {
  std::string text;
  Class cls = Class::Word;
  Delim delim = Delim::Paren;
  SpanId span = token::kCallSite;         // of the first token; of the group for a delimiter
  SpanId last = token::kCallSite;         // of the last token
  SpanId next = token::kCallSite;         // of the input token after this one, if it is a copy
  SpanId resolved_at = token::kCallSite;  // of an identifier
  uint32_t token = 0;                     // index of the piece's (first) token
  bool keyword = false;  // a Word that is a keyword in operator position (`as`, `dyn`, ...)
  bool closes_impl_generics = false;  // the `>` of `impl<...>`, which a path follows spaced

  bool Is(Class c, std::string_view t) const { return cls == c && text == t; }
  bool IsOp(std::string_view t) const { return Is(Class::Op, t); }
};

bool IsOperatorKeyword(const Token& t) {
  if (t.IsRaw() || !token::IsKeyword(t.text)) return false;
  return t.text != "self" && t.text != "Self" && t.text != "super" && t.text != "crate" &&
         t.text != "true" && t.text != "false";
}

// The pieces of `range`, invisible groups dropped. A group's delimiters carry the
// group's span, which is the one the compiler gives the whole group.
std::vector<Piece> Pieces(const TokenStream& ts, Range range) {
  std::vector<Piece> out;
  std::vector<bool> angles;  // for each open `<`: whether it opens `impl<...>`
  uint32_t i = range.begin;
  while (i < range.end) {
    const Token& t = ts[i];
    Piece p;
    p.span = t.span;
    p.token = i;
    uint32_t next = i + 1;
    switch (t.kind) {
      case Kind::Ident:
        p.text = std::string(t.IsRaw() ? "r#" : "") + std::string(t.text);
        p.keyword = IsOperatorKeyword(t);
        p.resolved_at = t.resolved_at();
        break;
      case Kind::Literal: p.text = std::string(t.text); break;
      case Kind::Punct: {
        if (t.IsPunct('\'') && t.IsJoint() && next < range.end && ts[next].kind == Kind::Ident) {
          p.text = "'" + std::string(ts[next].text);  // a lifetime
          ++next;
          break;
        }
        std::string joint;
        for (uint32_t k = i; k < range.end && ts[k].kind == Kind::Punct; ++k) {
          joint += ts[k].text;
          if (!ts[k].IsJoint()) break;
        }
        p.text = joint.substr(0, 1);
        // Operators are written as one unit when their characters come joint, but for
        // `<<` and `>>`: their characters are taken one by one to pair angle brackets.
        for (base::StringView engine_op : token::kJointOperators) {
          std::string_view op(engine_op.data(), engine_op.size());
          if (op == "<<" || op == ">>") continue;
          if (std::string_view(joint).substr(0, op.size()) == op) {
            p.text = std::string(op);
            break;
          }
        }
        p.cls = Class::Op;
        next = i + static_cast<uint32_t>(p.text.size());
        if (p.text == "<") angles.push_back(!out.empty() && out.back().Is(Class::Word, "impl"));
        if (p.text == ">" && !angles.empty()) {
          p.closes_impl_generics = angles.back();
          angles.pop_back();
        }
        break;
      }
      case Kind::Open:
      case Kind::Close: {
        Delim d = t.delim();
        if (d == Delim::None) break;
        static constexpr const char* kText[] = {"()", "{}", "[]"};
        std::string pair = kText[static_cast<int>(d)];
        const Token& open = t.kind == Kind::Open ? t : ts[i - t.partner];
        p.span = open.span;
        p.delim = d;
        if (t.kind == Kind::Open && t.partner == 1) {
          p.cls = Class::Empty;
          p.text = pair;
          next = i + 2;
        } else {
          p.cls = t.kind == Kind::Open ? Class::Open : Class::Close;
          p.text = pair.substr(t.kind == Kind::Open ? 0 : 1, 1);
        }
        break;
      }
    }
    if (!p.text.empty()) {
      // Input spans are numbered in source order, three for a group (whole, open, close).
      p.last = p.cls == Class::Word || p.cls == Class::Op ? ts[next - 1].span : p.span;
      p.next = p.cls == Class::Open || p.cls == Class::Empty ? p.span + 3 : p.last + 1;
      out.push_back(std::move(p));
    }
    i = next;
  }
  return out;
}

// Keywords that only begin statements or items, never a field or an argument.
constexpr std::string_view kStatementKeywords[] = {"use", "let",   "fn",     "impl",
                                                   "if",  "match", "return", "loop"};

// Whether the group opening at token `open` has a `;`, a `=>` or a statement keyword
// of its own.
bool HoldsStatements(const TokenStream& ts, uint32_t open) {
  uint32_t close = open + ts[open].partner;
  for (uint32_t k = open + 1; k < close; k = token::Next(ts, k)) {
    if (ts[k].IsPunct(';')) return true;
    if (ts[k].kind == Kind::Ident && !ts[k].IsRaw() &&
        OneOf(ts[k].text, std::begin(kStatementKeywords), std::end(kStatementKeywords))) {
      return true;
    }
    if (ts[k].IsPunct('=') && ts[k].IsJoint() && k + 1 < close && ts[k + 1].IsPunct('>')) {
      return true;
    }
  }
  return false;
}

// A prefix operator: at the start, or after an operator, an opening bracket or a keyword.
bool IsPrefix(const Piece& p, const Piece* prev) {
  if (!(p.IsOp("&") || p.IsOp("&&") || p.IsOp("*") || p.IsOp("-") || p.IsOp("!"))) {
    return false;
  }
  if (prev == nullptr || prev->cls == Class::Open) return true;
  if (prev->cls == Class::Op) return !prev->IsOp("?") && !prev->IsOp(">");
  return prev->cls == Class::Word && prev->keyword;
}

bool IsMacroBang(const Piece& p, const Piece* prev) {
  return p.IsOp("!") && prev != nullptr && prev->cls == Class::Word && !prev->keyword;
}

// No space after `p`.
bool TightAfter(const Piece& p, const Piece* prev) {
  if (p.cls == Class::Open) return p.delim != Delim::Brace;
  if (p.cls != Class::Op) return false;
  return p.IsOp("::") || p.IsOp(".") || p.IsOp("#") || p.IsOp("$") || p.IsOp("<") ||
         IsMacroBang(p, prev) || IsPrefix(p, prev);
}

// No space before `p`, which follows `prev`.
bool TightBefore(const Piece& p, const Piece& prev) {
  bool word = prev.cls == Class::Word && !prev.keyword;
  bool closed = prev.cls == Class::Close || prev.cls == Class::Empty ||
                (prev.IsOp(">") && !prev.closes_impl_generics);
  switch (p.cls) {
    case Class::Close: return p.delim != Delim::Brace;
    case Class::Open:
    case Class::Empty:
      if (p.delim == Delim::Brace) return false;
      if (p.delim == Delim::Bracket && (prev.IsOp("#") || prev.IsOp("!"))) return true;
      return word || closed || (p.delim == Delim::Paren && prev.IsOp("!"));
    case Class::Op:
      if (p.IsOp(",") || p.IsOp(";") || p.IsOp(":") || p.IsOp(".") || p.IsOp("?") || p.IsOp(">")) {
        return true;
      }
      if (p.IsOp("::")) return word || closed;
      if (p.IsOp("<")) return word || prev.Is(Class::Word, "impl") || prev.Is(Class::Word, "for");
      if (p.IsOp("!")) return word;
      return false;
    case Class::Word: return false;
  }
  return false;
}

enum class Frame : uint8_t { Block, Arms, Inline, Attribute };

struct Level {
  Frame frame = Frame::Block;
  bool header_block = false;  // the statement so far has a block keyword
  bool header_match = false;  // ... the keyword `match`
  bool at_start = true;       // nothing of the statement written yet
  bool attribute_next = false;
  bool macro_brace = false;  // an inline brace group after a macro's `!`
};

// Writes lines, marking runs of pieces that carry input spans. A run is either pieces
// that all carry one span (tokens the engine made with an input span) or copies of
// consecutive input tokens; it is labelled with the source range it covers.
class Writer {
 public:
  explicit Writer(const SpanLabel& label) : label_(label) {}

  void Put(const Piece& p, bool tight_before) {
    bool marked = label_ && p.span != token::kCallSite;
    if (!marked || !Extends(p)) CloseMark();
    if (!line_.empty() && !tight_before && !tight_) line_ += ' ';
    if (marked && run_ == Run::None) {
      line_ += "\xc2\xab";  // «
      run_ = Run::Single;
      first_ = p.span;
      resolved_at_ = p.resolved_at;
      open_depth_ = 0;
    }
    if (marked) {
      if (p.cls == Class::Open) ++open_depth_;
      if (p.cls == Class::Close) --open_depth_;
      if (p.cls != Class::Close || run_ == Run::Same) next_ = p.next;
      last_ = p.cls == Class::Close ? p.span : p.last;
    }
    line_ += p.text;
  }
  void Tight(bool tight) { tight_ = tight; }
  void EndLine() {
    CloseMark();
    if (!line_.empty()) out_ += std::string(4 * indent_, ' ') + line_ + "\n";
    line_.clear();
    tight_ = true;
  }
  void Indent(int by) { indent_ += by; }
  std::string Take() {
    EndLine();
    return std::move(out_);
  }

 private:
  enum class Run : uint8_t { None, Single, Same, Copy };

  // Whether `p` continues the open run, which then takes its kind from its second piece.
  bool Extends(const Piece& p) {
    if (run_ == Run::None || resolved_at_ != token::kCallSite) return false;
    if (p.resolved_at != token::kCallSite) return false;
    bool same = p.span == first_ && p.last == first_ && last_ == first_;
    bool copy = p.cls == Class::Close ? open_depth_ > 0 : p.span == next_;
    if ((run_ == Run::Single || run_ == Run::Same) && same) {
      run_ = Run::Same;
      return true;
    }
    if ((run_ == Run::Single || run_ == Run::Copy) && copy) {
      run_ = Run::Copy;
      return true;
    }
    return false;
  }
  void CloseMark() {
    if (run_ == Run::None) return;
    line_ += "\xc2\xbb" + label_(first_, last_, resolved_at_);  // »
    run_ = Run::None;
  }

  const SpanLabel& label_;
  std::string out_, line_;
  int indent_ = 0;
  bool tight_ = true;
  Run run_ = Run::None;
  SpanId first_ = 0, last_ = 0, next_ = 0, resolved_at_ = 0;
  int open_depth_ = 0;  // groups opened in the run and not yet closed
};

void EndStatement(Writer& w, Level& level) {
  w.EndLine();
  level.header_block = level.header_match = false;
  level.at_start = true;
}

// After a brace group closed in a statement: whether the statement goes on.
bool Continues(const std::vector<Piece>& pieces, size_t next) {
  if (next >= pieces.size()) return false;
  const Piece& p = pieces[next];
  return p.Is(Class::Word, "else") || p.IsOp(".") || p.IsOp("?") || p.IsOp(";") || p.IsOp(",") ||
         p.cls == Class::Close;
}

}  // namespace

std::vector<Range> TopLevelItems(const TokenStream& ts) {
  std::vector<Range> items;
  uint32_t begin = 0;
  int angle = 0;
  for (uint32_t k = 0; k < ts.size(); k = token::Next(ts, k)) {
    const Token& t = ts[k];
    bool arrow = k > 0 && ts[k - 1].IsJoint() && (ts[k - 1].IsPunct('-') || ts[k - 1].IsPunct('='));
    if (t.IsPunct('<')) ++angle;
    if (t.IsPunct('>') && !arrow && angle > 0) --angle;
    bool attribute = k > 0 && ts[k - 1].IsPunct('#');
    bool body = t.IsOpen(Delim::Brace) && angle == 0;
    if (t.IsPunct(';') || (body && !attribute)) {
      uint32_t end = token::Next(ts, k);
      items.push_back(Range{begin, end});
      begin = end;
    }
  }
  if (begin < ts.size()) items.push_back(Range{begin, static_cast<uint32_t>(ts.size())});
  return items;
}

std::string Layout(const TokenStream& ts, Range range, const SpanLabel& label) {
  std::vector<Piece> pieces = Pieces(ts, range);
  Writer w(label);
  std::vector<Level> levels(1);
  const Piece* prev = nullptr;
  for (size_t n = 0; n < pieces.size(); ++n) {
    const Piece& p = pieces[n];
    Level& level = levels.back();
    bool statements = level.frame == Frame::Block || level.frame == Frame::Arms;
    if (p.cls == Class::Word && statements) {
      level.header_block |= OneOf(p.text, std::begin(kBlockKeywords), std::end(kBlockKeywords));
      level.header_match |= p.text == "match";
    }
    if (p.cls == Class::Close) {
      Level closed = levels.back();
      levels.pop_back();
      bool block = closed.frame == Frame::Block || closed.frame == Frame::Arms;
      if (block) {
        w.EndLine();
        w.Indent(-1);
      }
      w.Put(p, !block && TightBefore(p, *prev));
      w.Tight(false);
      prev = &p;
      Level& outer = levels.back();
      bool outer_statements = outer.frame == Frame::Block || outer.frame == Frame::Arms;
      if (closed.frame == Frame::Attribute) {
        w.EndLine();
      } else if (outer_statements && (block || closed.macro_brace) && !Continues(pieces, n + 1)) {
        EndStatement(w, outer);
      }
      continue;
    }
    bool tight = prev != nullptr && TightBefore(p, *prev);
    if (statements && level.at_start && p.IsOp("#")) level.attribute_next = true;
    if (p.cls == Class::Open) {
      Level inner;
      inner.frame = Frame::Inline;
      if (level.attribute_next && p.delim == Delim::Bracket) {
        inner.frame = Frame::Attribute;
        level.attribute_next = false;
      } else if (p.delim == Delim::Brace) {
        bool after_arrow = prev != nullptr && prev->IsOp("=>");
        if ((statements && (level.header_block || after_arrow)) || HoldsStatements(ts, p.token)) {
          inner.frame = level.header_match ? Frame::Arms : Frame::Block;
        }
        inner.macro_brace = prev != nullptr && prev->IsOp("!");
      }
      if (inner.frame != Frame::Attribute) level.at_start = false;
      if (p.delim == Delim::Brace) w.Tight(prev != nullptr && prev->cls == Class::Open);
      w.Put(p, tight);
      w.Tight(TightAfter(p, prev));
      if (inner.frame == Frame::Block || inner.frame == Frame::Arms) {
        w.EndLine();
        w.Indent(1);
      }
      levels.push_back(inner);
      prev = &p;
      continue;
    }
    if (p.cls == Class::Empty && p.delim == Delim::Brace) {
      w.Tight(prev != nullptr && prev->cls == Class::Open);
    }
    w.Put(p, tight);
    w.Tight(TightAfter(p, prev));
    prev = &p;
    if (p.IsOp("#") || p.IsOp("!")) continue;  // an attribute's `#` or `#!` keeps the start
    level.at_start = false;
    if (!statements) continue;
    bool header_braced = p.cls == Class::Empty && p.delim == Delim::Brace &&
                         (level.header_block || (n > 0 && pieces[n - 1].IsOp("!")));
    if (p.IsOp(";") || (level.frame == Frame::Arms && p.IsOp(",")) ||
        (header_braced && !Continues(pieces, n + 1))) {
      EndStatement(w, level);
    }
  }
  return w.Take();
}

std::string LayoutItems(const TokenStream& ts, const SpanLabel& label) {
  std::string out;
  for (Range item : TopLevelItems(ts)) {
    if (!out.empty()) out += '\n';
    out += Layout(ts, item, label);
  }
  return out;
}

}  // namespace torvane::layout
