#include "derive/fmt.h"

#include "base/algorithm.h"
#include "base/optional.h"

#include "base/arena.h"
#include "derive/scan_expr.h"
#include "syntax/cursor.h"

namespace torvane::derive {

namespace {

using token::Builder;
using token::Token;
using token::TokenStream;

int hex_digit(char h) {
  if (h >= '0' && h <= '9') return h - '0';
  if ((h | 0x20) >= 'a' && (h | 0x20) <= 'f') return (h | 0x20) - 'a' + 10;
  return -1;
}

void append_utf8(base::String& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes the escape after a backslash in `body` at `i` (just past the `\`), advancing
// `i`; false for text no valid literal has.
bool decode_escape(base::StringView body, size_t& i, base::String& out) {
  if (i >= body.size()) return false;
  char e = body[i++];
  switch (e) {
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case '0': out += '\0'; return true;
    case '\\': case '\'': case '"': out += e; return true;
    case 'x': {
      if (i + 2 > body.size() || hex_digit(body[i]) < 0 || hex_digit(body[i + 1]) < 0) return false;
      out += static_cast<char>(hex_digit(body[i]) * 16 + hex_digit(body[i + 1]));
      i += 2;
      return true;
    }
    case 'u': {
      if (i >= body.size() || body[i] != '{') return false;
      uint32_t cp = 0;
      for (++i; i < body.size() && body[i] != '}'; ++i) {
        if (body[i] == '_') continue;
        if (hex_digit(body[i]) < 0 || cp > 0x10FFFF) return false;
        cp = cp * 16 + static_cast<uint32_t>(hex_digit(body[i]));
      }
      if (i >= body.size() || cp > 0x10FFFF) return false;
      ++i;
      append_utf8(out, cp);
      return true;
    }
    case '\r':
    case '\n':
      // A line continuation skips the line break and the whitespace after it.
      while (i < body.size() && (body[i] == ' ' || body[i] == '\t' || body[i] == '\n' ||
                                 body[i] == '\r')) {
        ++i;
      }
      return true;
    default:
      return false;
  }
}

// The value of a string literal's text: the contents of a raw string as they stand, the
// escapes of a cooked one decoded; none for text that is no string literal (a malformed
// bridge buffer can carry anything).
base::Optional<base::String> string_value(base::StringView text) {
  size_t open = text.find('"');
  size_t close = text.rfind('"');
  if (open == base::StringView::npos || close <= open) return base::nullopt;
  base::StringView body = text.substr(open + 1, close - open - 1);
  if (text[0] == 'r') return base::String(body);  // the hashes stand outside the quotes
  base::String out;
  for (size_t i = 0; i < body.size();) {
    char c = body[i++];
    if (c != '\\') {
      out += c;
    } else if (!decode_escape(body, i, out)) {
      return base::nullopt;
    }
  }
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_';
}

base::StringView take_int(base::StringView& rest) {
  size_t n = 0;
  while (n < rest.size() && is_digit(rest[n])) ++n;
  base::StringView digits = rest.substr(0, n);
  rest.remove_prefix(n);
  return digits;
}

// A name the placeholder gives: its text without `r#`, and whether it was raw.
struct Name {
  base::StringView text;
  bool raw = false;
};

// Takes `r#`? and a run of ASCII identifier characters; none when they do not make one
// identifier (`r#` alone, a leading digit, `_` alone, a word that cannot be raw).
base::Optional<Name> take_ident(base::StringView& rest) {
  Name name;
  if (rest.substr(0, 2) == "r#") {
    name.raw = true;
    rest.remove_prefix(2);
  }
  size_t n = 0;
  while (n < rest.size() && is_ident_char(rest[n])) ++n;
  name.text = rest.substr(0, n);
  rest.remove_prefix(n);
  if (name.text.empty() || is_digit(name.text[0]) || name.text == "_") return base::nullopt;
  if (name.raw && (name.text == "self" || name.text == "super" || name.text == "crate" ||
                   name.text == "Self")) {
    return base::nullopt;
  }
  return name;
}

// The trait a placeholder's specification selects by its last character.
Trait trait_of(base::StringView spec) {
  if (spec.empty()) return Trait::Display;
  switch (spec.back()) {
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

// The position of the field a placeholder names, or -1.
int field_position(const base::Vector<Field>& fields, const Name* name, uint32_t index) {
  for (size_t p = 0; p < fields.size(); ++p) {
    const Member& m = fields[p].member;
    bool same = name != nullptr
                    ? m.named && m.ident.text == name->text && m.ident.IsRaw() == name->raw
                    : !m.named && m.index == index;
    if (same) return static_cast<int>(p);
  }
  return -1;
}

// The work of one rewrite; written back only when the whole literal was understood.
class Rewrite {
 public:
  Rewrite(const Display& display, const base::Vector<Field>& fields)
      : fields_(fields),
        span_(display.format.span),
        explicit_(explicit_named_args(display.args)),
        args_(display.args),
        comma_(!display.args.empty() && display.args.back().IsPunct(',')) {}

  // False to stop without writing back.
  bool Run(base::StringView rest, bool& needs_formatting) {
    if (rest.find('}') != base::StringView::npos) needs_formatting = true;
    for (size_t brace; (brace = rest.find('{')) != base::StringView::npos;) {
      needs_formatting = true;
      out_.append(rest.substr(0, brace + 1));
      rest.remove_prefix(brace + 1);
      if (!rest.empty() && rest[0] == '{') {
        out_ += '{';
        rest.remove_prefix(1);
        continue;
      }
      if (rest.empty()) return false;
      if (!Placeholder(rest)) return false;
    }
    out_.append(rest);
    return true;
  }

  void WriteBack(Display& display) {
    Builder literal(span_);
    literal.StringLiteral(out_);
    display.format = literal.stream()[0];
    display.args = base::Move(args_);
    display.uses_as_display = as_display_;
    display.field_traits = base::Move(traits_);
  }

 private:
  // One placeholder after its `{`; false to stop the rewrite.
  bool Placeholder(base::StringView& rest) {
    base::Optional<Name> name;
    uint32_t index = 0;
    base::StringView digits;
    if (is_digit(rest[0])) {
      digits = take_int(rest);
      uint64_t value = 0;
      for (char c : digits) {
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > 0xFFFFFFFFull) return false;
      }
      index = static_cast<uint32_t>(value);
    } else if (is_ident_char(rest[0])) {
      name = take_ident(rest);
      if (!name) return false;
    } else {
      return true;
    }
    int position = field_position(fields_, name ? &*name : nullptr, index);
    if (!name && position < 0) {
      out_.append(digits);
      return true;
    }
    if (position >= 0) {
      size_t close = rest.find('}');
      if (close == base::StringView::npos) return false;
      AddTrait(static_cast<uint32_t>(position), trait_of(rest.substr(0, close)));
    }
    AddArgument(name, index, position >= 0 && !rest.empty() && rest[0] == '}');
    return true;
  }

  void AddTrait(uint32_t position, Trait trait) {
    base::Pair<uint32_t, Trait> pair{position, trait};
    auto at = base::LowerBound(traits_.begin(), traits_.end(), pair);
    if (at == traits_.end() || *at != pair) traits_.insert(at, pair);
  }

  // Writes the argument name into the format text and, unless the user binds it already,
  // appends `, «name» = «binding»` (with `.as_display()` for a bare field placeholder).
  void AddArgument(const base::Optional<Name>& name, uint32_t index, bool bare) {
    base::Arena& arena = base::Arena::Current();
    // Token text must outlive the format string being scanned: it goes to the arena.
    base::StringView binding = name ? arena.Intern(name->text) : arena.InternDecimal("_", index);
    bool raw = name && name->raw;
    base::StringView arg = raw ? arena.Intern("r_" + base::String(binding)) : binding;
    out_.append(arg);
    if (explicit_.contains(arg)) return;
    explicit_.named.emplace_back(arg);
    Builder b(span_);
    if (!comma_) b.Punct(",");
    b.Ident(arg).Punct("=").Ident(binding, raw);
    if (bare) {
      b.Code(".as_display()");
      as_display_ = true;
    }
    const TokenStream& tokens = b.stream();
    args_.insert(args_.end(), tokens.begin(), tokens.end());
    comma_ = false;
  }

  const base::Vector<Field>& fields_;
  token::SpanId span_;
  FmtArguments explicit_;
  TokenStream args_;
  bool comma_;
  base::String out_;
  bool as_display_ = false;
  base::Vector<base::Pair<uint32_t, Trait>> traits_;
};

}  // namespace

bool FmtArguments::contains(base::StringView name) const {
  return base::Find(named.begin(), named.end(), name) != named.end();
}

namespace {

// `name =` at the cursor, `=` not being the first half of `==`.
bool name_equals_at(const syntax::Cursor& c) {
  const Token* name = c.Peek();
  const Token* eq = c.Peek(1);
  const Token* after = c.Peek(2);
  return name != nullptr && name->kind == token::Kind::Ident && eq != nullptr &&
         eq->IsPunct('=') && !(eq->IsJoint() && after != nullptr && after->IsPunct('='));
}

void take_name(syntax::Cursor& c, FmtArguments& out) {
  const Token& ident = *c.Peek();
  out.named.push_back((ident.IsRaw() ? "r#" : "") + base::String(ident.text));
  c.Bump();
  c.Bump();
}

// Steps over every argument expression with the scanner, so only a `name =` that begins
// an argument counts; none when the list is not `, expression` repeated.
base::Optional<FmtArguments> try_explicit_named_args(const TokenStream& args) {
  syntax::Tree scratch(args);
  syntax::Cursor c = syntax::Cursor::Over(args);
  FmtArguments out;
  while (!c.AtEnd()) {
    if (!c.EatPunct(',')) return base::nullopt;
    if (c.AtEnd()) break;
    if (name_equals_at(c)) take_name(c, out);
    if (scan_expr(scratch, c)) return base::nullopt;
  }
  return out;
}

// Every `, name =` at the top level; groups are skipped whole. Cannot fail.
FmtArguments fallback_explicit_named_args(const TokenStream& args) {
  syntax::Cursor c = syntax::Cursor::Over(args);
  FmtArguments out;
  while (!c.AtEnd()) {
    syntax::Cursor after_comma = c;
    if (after_comma.EatPunct(',') && name_equals_at(after_comma)) {
      c = after_comma;
      take_name(c, out);
    } else {
      c.Bump();
    }
  }
  return out;
}

}  // namespace

FmtArguments explicit_named_args(const TokenStream& args) {
  if (base::Optional<FmtArguments> exact = try_explicit_named_args(args)) return *exact;
  return fallback_explicit_named_args(args);
}

void expand_shorthand(Display& display, const base::Vector<Field>& fields) {
  base::Optional<base::String> value = string_value(display.format.text);
  if (!value) return;
  Rewrite rewrite(display, fields);
  if (rewrite.Run(*value, display.needs_formatting)) rewrite.WriteBack(display);
}

}  // namespace torvane::derive
