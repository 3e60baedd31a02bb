#include "derive/fmt.h"

#include <cstring>  // std::memchr

#include "base/arena.h"
#include "base/inline.h"
#include "base/optional.h"
#include "base/string.h"
#include "syntax/cursor.h"
#include "syntax/parse.h"
#include "token/escape.h"
#include "token/unicode.h"

namespace torvane::derive {

namespace {

using token::Builder;
using token::Token;
using token::TokenStream;

// The characters of a format literal's value, each with the offset in the literal's
// text where its spelling starts. The current character is `kDone` at the end.
class ValueReader {
 public:
  static constexpr uint32_t kDone = token::kEndOfInput;

  ValueReader(base::StringView text, token::StrBody body)
      : text_(text), at_(body.lo), hi_(body.hi), raw_(body.raw) {
    Load();
  }

  TORVANE_INLINE uint32_t cp() const { return cp_; }
  TORVANE_INLINE size_t at() const { return at_; }
  base::StringView text() const { return text_; }
  TORVANE_INLINE void Bump() {
    at_ = next_;
    Load();
  }
  // Steps over the characters that can be no brace: a brace is written as itself or by
  // an escape, so the reader stops at the next `{`, `}` or backslash.
  void SkipToBrace() {
    // The nearest of the three, each search over what the one before left: a few calls
    // of the library's block search instead of a loop per character.
    const char* from = text_.data() + at_;
    size_t n = hi_ - at_;
    n = Before(from, n, '{');
    n = Before(from, n, '}');
    n = Before(from, n, '\\');
    if (n == 0) return;
    at_ += n;
    Load();
  }
  TORVANE_INLINE bool Eat(uint32_t c) {
    if (cp_ != c) return false;
    Bump();
    return true;
  }
  // The character after the current one.
  uint32_t Peek() const {
    ValueReader ahead = *this;
    ahead.Bump();
    return ahead.cp();
  }

 private:
  // How many of the `n` characters at `from` come before the first `c`.
  static size_t Before(const char* from, size_t n, char c) {
    const void* hit = std::memchr(from, c, n);
    return hit == nullptr ? n : static_cast<size_t>(static_cast<const char*>(hit) - from);
  }

  // Reads the character at `at_`, stepping over line continuations, which write none.
  TORVANE_INLINE void Load() {
    // ASCII other than a backslash writes itself: the common case needs no decoding.
    if (at_ < hi_ && static_cast<uint8_t>(text_[at_]) < 0x80 && text_[at_] != '\\') {
      cp_ = static_cast<uint8_t>(text_[at_]);
      next_ = at_ + 1;
      return;
    }
    Decode();
  }
  // Load for an escape, a line continuation, a non-ASCII character or the end.
  void Decode() {
    while (at_ < hi_) {
      token::BodyChar c = token::NextBodyChar(text_, at_, hi_, raw_);
      if (c.cp != token::kNoChar) {
        cp_ = c.cp;
        next_ = c.end;
        return;
      }
      at_ = c.end;
    }
    cp_ = kDone;
    next_ = at_;
  }

  base::StringView text_;
  size_t at_;
  size_t hi_;
  bool raw_;
  uint32_t cp_ = kDone;
  size_t next_ = 0;
};

bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// XID_Continue; the ASCII characters, nearly every one a name has, without a call.
TORVANE_INLINE bool ContinuesIdent(uint32_t c) {
  if (c >= 0x80) return token::IsIdContinue(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_';
}

// The value of a run of ASCII digits, or none past 32 bits.
base::Optional<uint32_t> TakeInt(ValueReader& r) {
  uint64_t value = 0;
  bool fits = true;
  while (IsDigit(r.cp())) {
    value = value * 10 + (r.cp() - '0');
    if (value > 0xFFFFFFFFull) fits = false;
    r.Bump();
  }
  if (!fits) return base::nullopt;
  return static_cast<uint32_t>(value);
}

// The text of the value between two reader positions: the source text itself when it
// writes no escape, else the decoded characters in the arena.
base::StringView ValueText(const ValueReader& from, const ValueReader& to) {
  base::StringView source = from.text().substr(from.at(), to.at() - from.at());
  if (source.find('\\') == base::StringView::npos) return source;
  base::String decoded;
  for (ValueReader r = from; r.at() < to.at(); r.Bump()) {
    token::AppendUtf8(decoded, r.cp());
  }
  return base::Arena::Current().Intern(decoded);
}

// A word that is a keyword in some edition, so that an argument named by it is written
// raw (`r#type = …`); format strings write the name without `r#` (`{type}`). `self`
// and the words like it cannot be raw and stay as they are (`self = self` is valid).
bool ArgNeedsRaw(base::StringView name) {
  return (token::IsKeyword(name) || name == "gen") && !token::CannotBeRaw(name);
}

// An identifier as format strings take one (`r#`? XID_Start or `_`, then XID_Continue);
// none when the characters make no identifier (`r#` alone, `_` alone, a word that cannot
// be raw). The reader stops after the characters it took.
base::Optional<Name> TakeIdent(ValueReader& r) {
  Name name;
  if (r.cp() == 'r' && r.Peek() == '#') {
    name.raw = true;
    r.Bump();
    r.Bump();
    if (!token::IsIdStart(r.cp())) return base::nullopt;
  }
  ValueReader start = r;
  while (ContinuesIdent(r.cp())) r.Bump();
  name.text = ValueText(start, r);
  if (name.text == "_" || (name.raw && token::CannotBeRaw(name.text))) return base::nullopt;
  return name;
}

// The trait a placeholder's specification selects by its last character.
Trait TraitOf(uint32_t last) {
  switch (last) {
    case '?': return Trait::Debug;
    case 'o': return Trait::Octal;
    case 'x': return Trait::LowerHex;
    case 'X': return Trait::UpperHex;
    case 'p': return Trait::Pointer;
    case 'b': return Trait::Binary;
    case 'e': return Trait::LowerExp;
    case 'E': return Trait::UpperExp;
    default: return Trait::Display;
  }
}

bool IsAlign(uint32_t c) { return c == '<' || c == '^' || c == '>'; }

// What most field placeholders add, in tokens the compiler makes once.
constexpr token::FixedCode<4> kAsDisplay{".as_display()"};

// The fields of a struct or variant by name and by member index, and the spans of the
// bindings the generated patterns give them. Names are looked up by their text: `r#type`
// and `type` are one identifier, as rustc takes them.
class FieldIndex {
 public:
  explicit FieldIndex(const base::Vector<Field>& fields) : fields_(fields) {
    for (uint32_t p = 0; p < fields.size(); ++p) {
      const Member& m = fields[p].member;
      if (m.named) {
        named_.Insert(Name{m.ident.text}, p);
        continue;
      }
      if (positional_.empty()) {
        positional_ = base::Vector<uint32_t>(fields.size(), NameIndex::kAbsent);
      }
      if (m.index < positional_.size() && positional_[m.index] == NameIndex::kAbsent) {
        positional_[m.index] = p;
      }
    }
  }

  // The number of fields.
  uint32_t size() const { return static_cast<uint32_t>(fields_.size()); }
  // The position of the field named `text` (written raw or not), or kAbsent.
  uint32_t Named(base::StringView text) const { return named_.Find(Name{text}); }
  // The name of the named field at `position`, raw where its declaration writes it so.
  Name NameOf(uint32_t position) const {
    const token::Token& ident = fields_[position].member.ident;
    return Name{ident.text, ident.IsRaw()};
  }
  // The position of the field with member index `index`, or kAbsent.
  uint32_t Positional(uint32_t index) const {
    return index < positional_.size() ? positional_[index] : NameIndex::kAbsent;
  }
  // Where the pattern binding of the field at `position` is, which generated references
  // to it resolve as.
  token::SpanId Binding(uint32_t position) const { return MemberSpan(fields_[position].member); }

 private:
  const base::Vector<Field>& fields_;
  NameIndex named_;
  base::Vector<uint32_t> positional_;  // field position by member index; none when no
                                       // field is positional
};

// Makes the field references `.name` and `.N` of the arguments resolve as the fields'
// bindings do; a reference to no field stays as written, for the compiler to report.
void ResolveMemberRefs(Display& display, const FieldIndex& fields) {
  for (const MemberRef& ref : display.member_refs) {
    Token& t = display.args[ref.token];
    uint32_t position = ref.positional ? fields.Positional(ref.index) : fields.Named(t.text);
    if (position != NameIndex::kAbsent) token::ResolveAs(t, fields.Binding(position));
  }
}

// The work of one rewrite; written back only when the whole literal was understood.
// Placeholders are read as `format_args!` reads them: `{` argument? (`:` options)? `}`,
// where the options are fill-align? sign? `#`? `0`? width? (`.` precision)? type.
class Rewrite {
 public:
  Rewrite(const Display& display, const FieldIndex& fields)
      : text_(display.format.text),
        span_(display.format.span),
        names_(ExplicitNamedArgs(display.args).named),
        fields_(fields),
        args_(display.format.span),
        comma_(!display.args.empty() && display.args.back().IsPunct(',')) {
    args_.Append(display.args);
  }

  // False to stop without writing back.
  bool Run(token::StrBody body, bool& needs_formatting) {
    ValueReader r(text_, body);
    while (r.cp() != ValueReader::kDone) {
      r.SkipToBrace();
      if (r.cp() == ValueReader::kDone) break;
      uint32_t c = r.cp();
      r.Bump();
      if (c == '}') needs_formatting = true;
      if (c != '{') continue;
      needs_formatting = true;
      if (r.Eat('{')) continue;
      if (r.cp() == ValueReader::kDone || !Placeholder(r)) return false;
    }
    return true;
  }

  void WriteBack(Display& display) {
    if (copied_ != 0) {
      out_.append(text_.substr(copied_));
      Builder literal(span_);
      literal.Literal(base::Arena::Current().Intern(out_), token::LitKind::Str);
      display.format = literal.stream()[0];
    }
    display.args = args_.Take();
    display.uses_as_display = as_display_;
    // By field position, then by trait rank: the order the generators want.
    display.field_traits.clear();
    for (uint32_t p = 0; p < traits_.size(); ++p) {
      for (uint32_t t = 0; traits_[p] >> t != 0; ++t) {
        if ((traits_[p] >> t & 1) != 0) display.field_traits.push_back({p, static_cast<Trait>(t)});
      }
    }
  }

 private:
  // One placeholder, the reader just past its `{`; false to stop the rewrite.
  bool Placeholder(ValueReader& r) {
    ValueReader start = r;
    uint32_t position = NameIndex::kAbsent;
    if (IsDigit(r.cp())) {
      base::Optional<uint32_t> index = TakeInt(r);
      if (!index) return false;
      position = fields_.Positional(*index);
      if (position != NameIndex::kAbsent) PositionalArgument(start, r, *index, position, true);
    } else if (token::IsIdStart(r.cp())) {
      base::Optional<Name> name = TakeIdent(r);
      if (!name) return false;
      // Format strings write no `r#`: the name is the same identifier without it.
      if (name->raw) Splice(start, r, name->text);
      position = fields_.Named(name->text);
      if (position != NameIndex::kAbsent) {
        AddArgument(fields_.NameOf(position), position, r.cp() == '}');
      } else {
        AddArgument(Name{name->text, ArgNeedsRaw(name->text)}, kNoField, false);
      }
    }
    if (r.Eat(':')) Spec(r);
    uint32_t last = 0;
    while (r.cp() != '}' && r.cp() != ValueReader::kDone) {
      last = r.cp();
      r.Bump();
    }
    // A field's placeholder must close; any other is the compiler's to judge.
    if (!r.Eat('}')) return position == NameIndex::kAbsent;
    if (position == NameIndex::kAbsent) return true;
    if (traits_.empty()) traits_.resize(fields_.size());
    traits_[position] |= static_cast<uint16_t>(1u << static_cast<uint32_t>(TraitOf(last)));
    return true;
  }

  // The format options after `:` up to their type: a width or precision `N$` or `name$`
  // of a field becomes an argument as `{N}` or `{name}` does (without the display
  // adapter). `.*` takes the next positional argument either way.
  void Spec(ValueReader& r) {
    if (r.cp() != ValueReader::kDone && IsAlign(r.Peek())) {
      r.Bump();  // the fill character
      r.Bump();
    } else if (IsAlign(r.cp())) {
      r.Bump();
    }
    if (!r.Eat('+')) r.Eat('-');
    r.Eat('#');
    bool width = false;
    if (r.cp() == '0') {
      // `0$` is the width taken from argument 0, otherwise `0` is the zero-padding flag.
      ValueReader zero = r;
      r.Bump();
      if (r.cp() == '$') {
        CountParameter(zero, r, 0);
        r.Bump();
        width = true;
      }
    }
    if (!width) Count(r);
    if (r.Eat('.') && !r.Eat('*')) Count(r);
  }

  // A width or precision: an integer, or an argument followed by `$`.
  void Count(ValueReader& r) {
    ValueReader start = r;
    if (IsDigit(r.cp())) {
      base::Optional<uint32_t> index = TakeInt(r);
      if (r.cp() != '$') return;
      if (index) CountParameter(start, r, *index);
      r.Bump();
    } else if (token::IsIdStart(r.cp())) {
      // A word without `$` is the type; a named count that is no field is the compiler's
      // to capture.
      while (ContinuesIdent(r.cp())) r.Bump();
      base::StringView name = ValueText(start, r);
      if (!r.Eat('$')) {
        r = start;
        return;
      }
      uint32_t position = fields_.Named(name);
      if (position != NameIndex::kAbsent) AddArgument(fields_.NameOf(position), position, false);
    }
  }

  void CountParameter(const ValueReader& from, const ValueReader& to, uint32_t index) {
    uint32_t position = fields_.Positional(index);
    if (position != NameIndex::kAbsent) PositionalArgument(from, to, index, position, false);
  }

  // Writes the argument name of field `index` in place of the index and adds its argument
  // (with the display adapter when `bare` and the placeholder has no options). The name is
  // `_N`, the field's binding, with more leading underscores while the user's arguments
  // or another generated one have it, so that the placeholder prints the field.
  void PositionalArgument(const ValueReader& from, const ValueReader& to, uint32_t index,
                          uint32_t position, bool bare) {
    base::Arena& arena = base::Arena::Current();
    base::StringView binding = arena.InternDecimal("_", index);
    base::StringView arg = binding;
    while (!IsFree(arg, position)) arg = arena.Intern(base::StringView("_") + arg);
    Splice(from, to, arg);
    AddArgument(Name{arg}, Name{binding}, position, bare && to.cp() == '}');
  }

  // Whether `arg` can name the field at `target`: no user argument has the name, and no
  // generated one but for `target`.
  bool IsFree(base::StringView arg, uint32_t target) const {
    uint32_t value = names_.Find(Name{arg});
    return value == NameIndex::kAbsent || value == target + 1;
  }

  // Writes `with` in place of the spelling between two reader positions.
  void Splice(const ValueReader& from, const ValueReader& to, base::StringView with) {
    out_.append(text_.substr(copied_, from.at() - copied_));
    out_.append(with);
    copied_ = to.at();
  }

  // An argument named as its binding is: a named field's, or a name that is no field.
  void AddArgument(Name name, uint32_t position, bool bare) {
    AddArgument(name, name, position, bare);
  }

  // Unless the user binds `arg` already, or it was generated before, appends
  // `, «arg» = «binding»` (with `.as_display()` for a bare field placeholder). The
  // binding names the field at `position` as its pattern binding does, or, for kNoField,
  // a name the compiler finds where the literal is. Format strings name arguments by
  // their text, so the user's `r#type = …` binds `{type}`.
  void AddArgument(Name arg, Name binding, uint32_t position, bool bare) {
    if (!names_.Insert(Name{arg.text}, position + 1)) return;
    if (!comma_) args_.Punct(',');
    args_.Ident(arg.text, arg.raw).Punct('=');
    if (position != kNoField) {
      args_.BoundName(binding.text, binding.raw, fields_.Binding(position));
    } else {
      args_.Ident(binding.text, binding.raw);
    }
    if (bare) {
      args_.Code(kAsDisplay);
      as_display_ = true;
    }
    comma_ = false;
  }

  // The target of an argument generated for a name that is no field.
  static constexpr uint32_t kNoField = NameIndex::kAbsent - 2;

  base::StringView text_;
  token::SpanId span_;
  // The argument names in use: the user's, with the value 0, and the generated ones, with
  // 1 + the field position each prints (or 1 + kNoField).
  NameIndex names_;
  const FieldIndex& fields_;
  Builder args_;
  bool comma_;
  base::String out_;   // the rewritten literal up to `copied_`
  size_t copied_ = 0;  // how much of the literal's text is in `out_`; 0 while unchanged
  bool as_display_ = false;
  base::Vector<uint16_t> traits_;  // by field position, one bit per trait; none before
                                   // the first placeholder of a field
  static_assert(static_cast<uint32_t>(Trait::UpperExp) < 16, "a trait is a bit of 16");
};

// `name =` at the cursor, `=` not being the first half of `==`.
bool NameEqualsAt(const syntax::Cursor& c) {
  const Token* name = c.Peek();
  const Token* eq = c.Peek(1);
  const Token* after = c.Peek(2);
  return name != nullptr && name->kind == token::Kind::Ident && eq != nullptr && eq->IsPunct('=') &&
         !(eq->IsJoint() && after != nullptr && after->IsPunct('='));
}

void TakeName(syntax::Cursor& c, FmtArguments& out) {
  out.named.Insert(Name{c.Peek()->text});
  c.Bump();
  c.Bump();
}

// Steps over every argument expression with the scanner, so only a `name =` that begins
// an argument counts; none when the list is not `, expression` repeated.
base::Optional<FmtArguments> TryExplicitNamedArgs(const TokenStream& args) {
  syntax::Tree scratch(args);
  syntax::Cursor c = syntax::Cursor::Over(args);
  FmtArguments out;
  while (!c.AtEnd()) {
    if (!c.EatPunct(',')) return base::nullopt;
    if (c.AtEnd()) break;
    if (NameEqualsAt(c)) TakeName(c, out);
    if (syntax::SkipExpression(scratch, c)) return base::nullopt;
  }
  return out;
}

// Every `, name =` at the top level; groups are skipped whole. Cannot fail.
FmtArguments FallbackExplicitNamedArgs(const TokenStream& args) {
  syntax::Cursor c = syntax::Cursor::Over(args);
  FmtArguments out;
  while (!c.AtEnd()) {
    syntax::Cursor after_comma = c;
    if (after_comma.EatPunct(',') && NameEqualsAt(after_comma)) {
      c = after_comma;
      TakeName(c, out);
    } else {
      c.Bump();
    }
  }
  return out;
}

}  // namespace

FmtArguments ExplicitNamedArgs(const TokenStream& args) {
  if (args.empty()) return {};  // most formats have no arguments
  if (base::Optional<FmtArguments> exact = TryExplicitNamedArgs(args)) {
    return base::Move(*exact);
  }
  return FallbackExplicitNamedArgs(args);
}

void ExpandShorthand(Display& display, const base::Vector<Field>& fields) {
  FieldIndex index(fields);
  ResolveMemberRefs(display, index);
  // A literal whose value rustc rejects is left for rustc to report.
  base::Optional<token::StrBody> body = token::FindStrBody(display.format.text);
  if (!body) return;
  Rewrite rewrite(display, index);
  if (rewrite.Run(*body, display.needs_formatting)) rewrite.WriteBack(display);
}

}  // namespace torvane::derive
