#include "lex/lex.h"

#include "base/string.h"

#include "base/arena.h"
#include "lex/chars.h"
#include "lex/escape.h"
#include "lex/literal.h"
#include "lex/messages.h"

namespace torvane::lex {

namespace {

using token::Delim;
using token::Kind;
using token::LitKind;
using token::SpanId;
using token::Token;

// Lines and columns of byte offsets. Offsets come in increasing order but for the
// start of a group, which is located when the group opens; going back restarts.
class Locator {
 public:
  Locator(base::StringView src, size_t start) : src_(src), start_(start), off_(start) {}

  void Locate(size_t off, uint32_t* line, uint32_t* col) {
    if (off < off_) {
      off_ = start_;
      line_ = 1;
      col_ = 1;
    }
    for (; off_ < off && off_ < src_.size(); ++off_) {
      auto c = static_cast<uint8_t>(src_[off_]);
      if (c == '\n') {
        ++line_;
        col_ = 1;
      } else if ((c & 0xC0) != 0x80) {
        ++col_;
      }
    }
    *line = line_;
    *col = col_;
  }

 private:
  base::StringView src_;
  size_t start_;
  size_t off_;
  uint32_t line_ = 1;
  uint32_t col_ = 1;
};

// A character as a message shows it: itself, or an escape when it is invisible.
base::StringView ShownChar(base::StringView text) {
  static thread_local base::String shown;
  shown.clear();
  uint32_t cp = DecodeAt(text, 0).cp;
  if (cp == '\\' || cp == '\'' || cp == '"' || !IsDebugEscaped(cp)) {
    shown.assign(text);
  } else {
    AppendEscapeDebug(shown, text);
  }
  return shown;
}

// The lexer: one state per kind of token, chosen by the class of its first byte.
// Every Lex* function consumes one token (or whitespace, or a comment) at `pos_` and
// returns false once an error is recorded.
class Lexer {
 public:
  explicit Lexer(base::StringView src)
      : src_(src), pos_(StartsWithBom(src) ? 3 : 0), where_(src, pos_) {}

  Lexed Run() {
    out_.spans.push_back(SourceSpan{});
    size_t bad = FirstInvalidUtf8(src_);
    if (bad < src_.size()) {
      Fail(msg::InvalidUtf8, bad, bad + 1);
    } else {
      while (Next()) {
      }
      if (!out_.error && !open_.empty()) {
        out_.error = error::Error(msg::Unclosed, out_.tokens[open_.back()].open_span());
      }
    }
    return base::Move(out_);
  }

 private:
  static bool StartsWithBom(base::StringView s) { return s.substr(0, 3) == "\xEF\xBB\xBF"; }

  char ByteAt(size_t i) const { return i < src_.size() ? src_[i] : '\0'; }
  uint32_t CharAt(size_t i) const { return DecodeAt(src_, i).cp; }

  bool Next() {
    switch (ClassAt(src_, pos_)) {
      case ByteClass::White: ++pos_; return true;
      case ByteClass::Ident: return LexWord(1);
      case ByteClass::Digit: return LexNumber();
      case ByteClass::Quote: return LexQuote();
      case ByteClass::DoubleQuote: return LexString(pos_, pos_, Quoted::Str);
      case ByteClass::Slash: return LexSlash();
      case ByteClass::Op: return LexPunct();
      case ByteClass::Open: return LexOpen();
      case ByteClass::Close: return LexClose();
      case ByteClass::NonAscii: return LexNonAscii();
      case ByteClass::Invalid: return FailUnknown();
      case ByteClass::End: return false;
    }
    return false;
  }

  // --- Spans, tokens and errors ---

  SourceSpan Locate(size_t lo, size_t hi) {
    SourceSpan s;
    where_.Locate(lo, &s.line_lo, &s.col_lo);
    where_.Locate(hi, &s.line_hi, &s.col_hi);
    return s;
  }

  SpanId AddSpan(const SourceSpan& s) {
    out_.spans.push_back(s);
    return static_cast<SpanId>(out_.spans.size() - 1);
  }

  Token& Push(Kind kind, base::StringView text, uint8_t flag, SpanId span) {
    Token t;
    t.kind = kind;
    t.text = text;
    t.flag = flag;
    t.span = span;
    out_.tokens.push_back(t);
    return out_.tokens.back();
  }

  void PushLiteral(base::StringView text, LitKind kind, SpanId span) {
    Push(Kind::Literal, text, static_cast<uint8_t>(kind), span).set_origin(++literals_);
  }

  bool Fail(base::StringView message, size_t lo, size_t hi) {
    out_.error = error::Error(message, AddSpan(Locate(lo, hi)));
    return false;
  }
  bool Fail(const Problem& p) { return Fail(p.message, p.lo, p.hi); }

  bool FailUnknown() {
    size_t len = DecodeAt(src_, pos_).len;
    return Fail(msg::Fill(msg::UnknownToken, ShownChar(src_.substr(pos_, len))), pos_, pos_ + len);
  }

  // Literal text as rustc sees it: the source normalizes CRLF line ends to LF.
  base::StringView LiteralText(size_t lo, size_t hi) {
    base::StringView text = src_.substr(lo, hi - lo);
    if (text.find('\r') == base::StringView::npos) return text;
    base::String copy;
    for (size_t i = 0; i < text.size(); ++i) {
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) copy += text[i];
    }
    return base::Arena::Current().Intern(copy);
  }

  // --- Identifiers, lifetimes and prefixed literals ---

  // An identifier whose first character takes `first_len` bytes, or a literal with a
  // letter prefix (`b"`, `br"`, `b'`, `c"`, `cr"`, `r"`, `r#"`), or a raw identifier.
  bool LexWord(size_t first_len) {
    size_t start = pos_;
    char c = src_[start];
    char c1 = ByteAt(start + 1);
    if (c == 'r') {
      if (c1 == '#' && IsIdStart(CharAt(start + 2))) return LexRawIdent(start);
      if (c1 == '#' || c1 == '"') return LexRawString(start, start + 1, Quoted::RawStr);
    } else if (c == 'b' || c == 'c') {
      if (c == 'b' && c1 == '\'') return LexCharLike(start, start + 1, Quoted::Byte);
      if (c1 == '"') return LexString(start, start + 1, c == 'b' ? Quoted::ByteStr : Quoted::CStr);
      char c2 = ByteAt(start + 2);
      if (c1 == 'r' && (c2 == '"' || c2 == '#')) {
        return LexRawString(start, start + 2, c == 'b' ? Quoted::RawByteStr : Quoted::RawCStr);
      }
    }
    size_t end = ScanIdentContinue(src_, start + first_len);
    base::StringView name = src_.substr(start, end - start);
    char next = ByteAt(end);
    // Since the 2021 edition an identifier directly before `#`, `"` or `'` is a
    // reserved prefix.
    if (next == '#' || next == '"' || next == '\'') {
      return Fail(msg::Fill(msg::UnknownPrefix, name), start, end);
    }
    Push(Kind::Ident, name, 0, AddSpan(Locate(start, end)));
    pos_ = end;
    return true;
  }

  bool LexRawIdent(size_t start) {
    size_t name_lo = start + 2;
    size_t end = ScanIdentContinue(src_, name_lo + DecodeAt(src_, name_lo).len);
    base::StringView name = src_.substr(name_lo, end - name_lo);
    if (token::CannotBeRaw(name)) return Fail(msg::Fill(msg::RawIdentForbidden, name), start, end);
    Push(Kind::Ident, name, 1, AddSpan(Locate(start, end)));
    pos_ = end;
    return true;
  }

  bool LexNonAscii() {
    Decoded d = DecodeAt(src_, pos_);
    if (IsWhitespace(d.cp)) {
      pos_ += d.len;
      return true;
    }
    if (IsIdStart(d.cp)) return LexWord(d.len);
    return FailUnknown();
  }

  // A lifetime or a character literal, decided as rustc does: a quote followed by an
  // identifier (or a digit) and no closing quote is a lifetime.
  bool LexQuote() {
    size_t start = pos_;
    Decoded first = DecodeAt(src_, start + 1);
    uint32_t second = first.cp == kEndOfInput ? kEndOfInput : CharAt(start + 1 + first.len);
    bool can_be_lifetime =
        second != '\'' && (IsIdStart(first.cp) || (first.cp >= '0' && first.cp <= '9'));
    if (!can_be_lifetime) return LexCharLike(start, start, Quoted::Char);
    if (first.cp == 'r' && second == '#' && IsIdStart(CharAt(start + 3))) {
      size_t name_lo = start + 3;
      size_t end = ScanIdentContinue(src_, name_lo + DecodeAt(src_, name_lo).len);
      base::StringView name = src_.substr(name_lo, end - name_lo);
      if (token::CannotBeRaw(name))
        return Fail(msg::Fill(msg::RawLifetimeForbidden, name), start, end);
      return PushLifetime(start, end, name, true);
    }
    bool starts_with_number = first.cp >= '0' && first.cp <= '9';
    size_t end = ScanIdentContinue(src_, start + 1 + first.len);
    if (ByteAt(end) == '\'') {
      // `'ab'`: a character literal with too much in it, which the body check reports.
      return FinishQuoted(start, start + 1, end, end + 1, Quoted::Char);
    }
    if (starts_with_number) return Fail(msg::LifetimeStartsWithNumber, start, end);
    if (ByteAt(end) == '#') {
      return Fail(msg::Fill(msg::UnknownPrefix, src_.substr(start, end - start)), start, end);
    }
    return PushLifetime(start, end, src_.substr(start + 1, end - start - 1), false);
  }

  // As rustc hands lifetimes to macros: a joint `'` and an identifier, both spanning
  // the whole lifetime.
  bool PushLifetime(size_t start, size_t end, base::StringView name, bool raw) {
    SourceSpan s = Locate(start, end);
    Push(Kind::Punct, src_.substr(start, 1), 1, AddSpan(s));
    Push(Kind::Ident, name, raw ? 1 : 0, AddSpan(s));
    pos_ = end;
    return true;
  }

  // --- Literals ---

  static LitKind KindOf(Quoted q) {
    switch (q) {
      case Quoted::Str:
      case Quoted::RawStr: return LitKind::Str;
      case Quoted::ByteStr:
      case Quoted::RawByteStr: return LitKind::ByteStr;
      case Quoted::CStr:
      case Quoted::RawCStr: return LitKind::CStr;
      case Quoted::Char: return LitKind::Char;
      case Quoted::Byte: return LitKind::Byte;
    }
    return LitKind::Str;
  }

  // A literal from `start` whose body is `[body_lo, body_hi)` and whose closing
  // delimiter ends at `end`; a suffix may follow.
  bool FinishQuoted(size_t start, size_t body_lo, size_t body_hi, size_t end, Quoted q) {
    if (auto p = CheckLiteralBody(src_, body_lo, body_hi, q)) return Fail(*p);
    end = ScanSuffix(src_, end);
    PushLiteral(LiteralText(start, end), KindOf(q), AddSpan(Locate(start, end)));
    pos_ = end;
    return true;
  }

  bool LexCharLike(size_t start, size_t quote, Quoted q) {
    size_t end = ScanSingleQuoted(src_, quote + 1);
    if (end == kUnterminated) {
      return Fail(q == Quoted::Byte ? msg::UnterminatedByte : msg::UnterminatedChar, start,
                  quote + 1);
    }
    return FinishQuoted(start, quote + 1, end - 1, end, q);
  }

  bool LexString(size_t start, size_t quote, Quoted q) {
    size_t end = ScanDoubleQuoted(src_, quote + 1);
    if (end == kUnterminated) {
      base::StringView m = q == Quoted::Str       ? msg::UnterminatedStr
                           : q == Quoted::ByteStr ? msg::UnterminatedByteStr
                                                  : msg::UnterminatedCStr;
      return Fail(m, start, quote + 1);
    }
    return FinishQuoted(start, quote + 1, end - 1, end, q);
  }

  bool LexRawString(size_t start, size_t hashes, Quoted q) {
    RawScan r = ScanRaw(src_, start, hashes);
    if (r.problem) return Fail(*r.problem);
    return FinishQuoted(start, r.body_lo, r.body_hi, r.end, q);
  }

  bool LexNumber() {
    NumberScan n = ScanNumber(src_, pos_);
    if (n.problem) return Fail(*n.problem);
    PushLiteral(src_.substr(pos_, n.end - pos_), n.kind, AddSpan(Locate(pos_, n.end)));
    pos_ = n.end;
    return true;
  }

  // --- Comments ---

  bool LexSlash() {
    char next = ByteAt(pos_ + 1);
    if (next == '/') return LexLineComment();
    if (next == '*') return LexBlockComment();
    return LexPunct();
  }

  // `//` to the end of the line; `///` (but not `////`) and `//!` are doc comments.
  bool LexLineComment() {
    size_t start = pos_;
    size_t eol = src_.find('\n', start);
    if (eol == base::StringView::npos) eol = src_.size();
    pos_ = eol;
    char third = ByteAt(start + 2);
    bool inner = third == '!';
    if (!inner && !(third == '/' && ByteAt(start + 3) != '/')) return true;
    size_t hi = eol > start + 3 && src_[eol - 1] == '\r' && eol < src_.size() ? eol - 1 : eol;
    base::StringView content = src_.substr(start + 3, hi - (start + 3));
    size_t cr = content.find('\r');
    if (cr != base::StringView::npos) return Fail(msg::BareCrDoc, start + 3 + cr, start + 4 + cr);
    return PushDoc(start, hi, content, inner);
  }

  // `/* */`, nested; `/** */` (but not `/***` or `/**/`) and `/*! */` are doc comments.
  bool LexBlockComment() {
    size_t start = pos_;
    char third = ByteAt(start + 2);
    char fourth = ByteAt(start + 3);
    bool inner = third == '!';
    bool doc = inner || (third == '*' && fourth != '*' && fourth != '/');
    size_t depth = 1;
    size_t p = start + 2;
    while (p < src_.size()) {
      char c = src_[p++];
      if (c == '/' && ByteAt(p) == '*') {
        ++p;
        ++depth;
      } else if (c == '*' && ByteAt(p) == '/') {
        ++p;
        if (--depth == 0) break;
      }
    }
    if (depth != 0) {
      return Fail(doc ? msg::UnterminatedBlockDoc : msg::UnterminatedBlockComment, start,
                  start + 2);
    }
    pos_ = p;
    if (!doc) return true;
    base::StringView content = src_.substr(start + 3, p - 2 - (start + 3));
    for (size_t i = 0; i < content.size(); ++i) {
      if (content[i] == '\r' && !(i + 1 < content.size() && content[i + 1] == '\n')) {
        return Fail(msg::BareCrBlockDoc, start + 3 + i, start + 4 + i);
      }
    }
    return PushDoc(start, p, content, inner);
  }

  // A doc comment as rustc hands it to macros: `#[doc = "..."]` (`#![...]` when inner),
  // every token spanning the comment, the text escaped as `char::escape_debug` does.
  bool PushDoc(size_t lo, size_t hi, base::StringView content, bool inner) {
    if (open_.size() >= kMaxDepth) return Fail(msg::TooDeep, lo, hi);
    base::String text = "\"";
    for (size_t i = 0; i < content.size(); ++i) {
      if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
      size_t len = DecodeAt(content, i).len;
      AppendEscapeDebug(text, content.substr(i, len));
      i += len - 1;
    }
    text += '"';
    SourceSpan s = Locate(lo, hi);
    Push(Kind::Punct, "#", 0, AddSpan(s));
    if (inner) Push(Kind::Punct, "!", 0, AddSpan(s));
    auto open = static_cast<uint32_t>(out_.tokens.size());
    SpanId whole = AddSpan(s);
    AddSpan(s);
    AddSpan(s);
    Push(Kind::Open, {}, static_cast<uint8_t>(Delim::Bracket), whole).set_open_span(whole + 1);
    Push(Kind::Ident, "doc", 0, AddSpan(s));
    Push(Kind::Punct, "=", 0, AddSpan(s));
    PushLiteral(base::Arena::Current().Intern(text), LitKind::Str, AddSpan(s));
    CloseGroup(open, whole + 2);
    return true;
  }

  // --- Punctuation and groups ---

  // One character; joint when another punctuation token follows at once (a comment
  // does not count, nor a lifetime's or a character's quote).
  bool LexPunct() {
    size_t p = pos_;
    ByteClass next = ClassAt(src_, p + 1);
    bool joint = next == ByteClass::Op ||
                 (next == ByteClass::Slash && ByteAt(p + 2) != '/' && ByteAt(p + 2) != '*');
    Push(Kind::Punct, src_.substr(p, 1), joint ? 1 : 0, AddSpan(Locate(p, p + 1)));
    pos_ = p + 1;
    return true;
  }

  static Delim DelimOf(char c) {
    if (c == '(' || c == ')') return Delim::Paren;
    return c == '[' || c == ']' ? Delim::Bracket : Delim::Brace;
  }

  bool LexOpen() {
    size_t p = pos_;
    if (open_.size() >= kMaxDepth) return Fail(msg::TooDeep, p, p + 1);
    SourceSpan s = Locate(p, p + 1);
    SpanId whole = AddSpan(s);
    AddSpan(s);
    AddSpan(SourceSpan{});  // the closing delimiter, filled in when it comes
    open_.push_back(static_cast<uint32_t>(out_.tokens.size()));
    Push(Kind::Open, {}, static_cast<uint8_t>(DelimOf(src_[p])), whole).set_open_span(whole + 1);
    pos_ = p + 1;
    return true;
  }

  bool LexClose() {
    size_t p = pos_;
    base::StringView shown = src_.substr(p, 1);
    if (open_.empty()) return Fail(msg::Fill(msg::UnexpectedClose, shown), p, p + 1);
    uint32_t open = open_.back();
    if (out_.tokens[open].delim() != DelimOf(src_[p])) {
      return Fail(msg::Fill(msg::MismatchedClose, shown), p, p + 1);
    }
    open_.pop_back();
    SourceSpan s = Locate(p, p + 1);
    SpanId whole = out_.tokens[open].span;
    out_.spans[whole + 2] = s;
    out_.spans[whole].line_hi = s.line_hi;
    out_.spans[whole].col_hi = s.col_hi;
    CloseGroup(open, whole + 2);
    pos_ = p + 1;
    return true;
  }

  void CloseGroup(uint32_t open, SpanId close_span) {
    auto partner = static_cast<uint32_t>(out_.tokens.size()) - open;
    out_.tokens[open].partner = partner;
    Push(Kind::Close, {}, out_.tokens[open].flag, close_span).partner = partner;
  }

  base::StringView src_;
  size_t pos_;
  Locator where_;
  Lexed out_;
  base::Vector<uint32_t> open_;  // token indices of the groups still open
  uint32_t literals_ = 0;
};

}  // namespace

Lexed Lex(base::StringView source) { return Lexer(source).Run(); }

base::String FormatRange(const Lexed& lexed, token::SpanId first, token::SpanId last) {
  if (first >= lexed.spans.size() || last >= lexed.spans.size()) return "?";
  const SourceSpan& a = lexed.spans[first];
  const SourceSpan& b = lexed.spans[last];
  return base::ToString(a.line_lo) + ":" + base::ToString(a.col_lo) + "-" +
         base::ToString(b.line_hi) + ":" + base::ToString(b.col_hi);
}

}  // namespace torvane::lex
