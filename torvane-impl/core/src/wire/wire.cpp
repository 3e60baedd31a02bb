#include "wire/wire.h"

#include <cstring>  // std::memcpy, std::memchr

#include "base/inline.h"
#include "base/string_view.h"
#include "error/messages.h"
#include "torvane/torvane.h"
#include "wire/ident_numbers.h"

// The engine is often built without optimisation, so both directions are flat loops over
// the buffer and the token array: no call per byte or per field, one allocation per
// buffer.

namespace torvane::wire {

namespace {

using token::Delim;
using token::Kind;
using token::Token;
using token::TokenStream;

static_assert(token::kResolvedAtCallSite == TORVANE_FLAG_RESOLVED_AT_CALL_SITE,
              "span ids cross the wire as the token model keeps them");

// No input record takes fewer than two bytes for three span ids, so a buffer below 1 GiB
// numbers every span id below the resolution bit.
constexpr size_t kMaxInputBytes = token::kResolvedAtCallSite / 2;

// The characters `Punct::new` accepts; a punctuation token's text points into it.
constexpr char kPunctChars[] = "!#$%&'*+,-./:;<=>?@^|~";
constexpr size_t kPunctCount = sizeof(kPunctChars) - 1;

// The bytes an identifier's text may hold: [A-Za-z0-9_] and every non-ASCII byte.
struct IdentBytes {
  bool allowed[256] = {};
  constexpr IdentBytes() {
    for (int b = 0; b < 256; ++b) {
      allowed[b] = b >= 0x80 || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                   (b >= '0' && b <= '9') || b == '_';
    }
  }
};
constexpr IdentBytes kIdentBytes;

// Text the bridge could only have sent for an identifier: no empty text, no ASCII
// character outside [A-Za-z0-9_], no leading digit.
TORVANE_INLINE bool IsIdentText(base::StringView s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const uint8_t* const end = p + s.size();
  if (p == end || (*p >= '0' && *p <= '9')) return false;
  for (; p != end; ++p) {
    if (!kIdentBytes.allowed[*p]) return false;
  }
  return true;
}

// The little-endian value at `p`; one four-byte copy on a little-endian host.
TORVANE_INLINE uint32_t GetU32(const uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
#else
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
#endif
}

// Decodes the whole buffer into `out`, which must be empty; false for a malformed one.
// Tokens are written in place, every field set, in room reserved for the most a buffer
// of this length holds.
bool DecodeInto(const uint8_t* data, size_t len, TokenStream& out) {
  // No record is shorter than two bytes but a Close, which follows an Open: at most
  // two tokens for every three bytes.
  Token* const first = out.grow_by(len - len / 3);
  Token* t = first;
  // The innermost Open not yet closed, or kNone; an open group's `partner` holds the
  // one around it until it closes, so the open groups need no stack of their own.
  uint32_t open = token::kNone;
  token::SpanId next_span = 1;
  uint32_t literals = 0;
  size_t at = 0;
  for (; at < len; ++t) {
    auto tag = static_cast<Tag>(data[at++]);
    t->partner = 0;
    t->slot = token::kCallSite;
    switch (tag) {
      case Tag::Ident:
      case Tag::RawIdent:
      case Tag::Literal: {
        if (len - at < 4) return false;
        uint32_t n = GetU32(data + at);
        at += 4;
        if (len - at < n) return false;
        t->text = base::StringView(reinterpret_cast<const char*>(data + at), n);
        at += n;
        if (tag == Tag::Literal) {
          if (n == 0) return false;
          t->kind = Kind::Literal;
          t->flag = static_cast<uint8_t>(token::ClassifyLiteral(t->text));
          t->slot = ++literals;  // origin
        } else {
          if (!IsIdentText(t->text)) return false;
          t->kind = Kind::Ident;
          t->flag = tag == Tag::RawIdent ? 1 : 0;
        }
        t->span = next_span++;
        break;
      }
      case Tag::PunctAlone:
      case Tag::PunctJoint: {
        if (at == len || data[at] == 0) return false;
        const void* hit = std::memchr(kPunctChars, data[at++], kPunctCount);
        if (hit == nullptr) return false;
        t->kind = Kind::Punct;
        t->text = base::StringView(static_cast<const char*>(hit), 1);
        t->flag = tag == Tag::PunctJoint ? 1 : 0;
        t->span = next_span++;
        break;
      }
      case Tag::Open: {
        if (at == len || data[at] > static_cast<uint8_t>(Delim::None)) return false;
        t->text = base::StringView();
        t->kind = Kind::Open;
        t->flag = data[at++];
        t->span = next_span;
        t->slot = next_span + 1;  // open_span
        next_span += 3;
        t->partner = open;
        open = static_cast<uint32_t>(t - first);
        break;
      }
      case Tag::Close: {
        if (open == token::kNone) return false;
        Token& opener = first[open];
        open = opener.partner;
        t->text = base::StringView();
        t->kind = Kind::Close;
        t->flag = opener.flag;
        t->span = opener.span + 2;
        t->partner = static_cast<uint32_t>(t - &opener);
        opener.partner = t->partner;
        break;
      }
      default: return false;
    }
  }
  out.resize(static_cast<size_t>(t - first));
  return open == token::kNone;
}

// Writes `value` little-endian at `p`; returns the position after it. On a little-endian
// host that is one four-byte copy, which compilers inline even without an optimiser.
TORVANE_INLINE uint8_t* PutU32(uint8_t* p, uint32_t value) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(p, &value, 4);
#else
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
#endif
  return p + 4;
}

// Writes `text` as its length and its bytes; returns the position after them.
TORVANE_INLINE uint8_t* PutText(uint8_t* p, base::StringView text) {
  size_t n = text.size();
  p = PutU32(p, static_cast<uint32_t>(n));
  if (n != 0) std::memcpy(p, text.data(), n);
  return p + n;
}

// The longest record without its text: an identifier's resolution record, tag, length
// and span.
constexpr size_t kMaxRecordBytes = 14;
// Room for the text of an average output token, beyond its record.
constexpr size_t kTextBytesPerToken = 8;

// The buffer being written and `limit`, the end of the room reserved. It starts with
// room for `records` records and an average text each, and grows before a text that
// would not leave room for the records still to come.
struct Writer {
  base::Vector<uint8_t> buffer;
  uint8_t* limit = nullptr;

  explicit Writer(size_t records) {
    Grow(nullptr, records * (kMaxRecordBytes + kTextBytesPerToken));
  }

  // The first byte to write.
  TORVANE_INLINE uint8_t* start() { return buffer.data(); }

  // Makes room at `p` for `text` bytes and then `records` records; returns where `p` is
  // now.
  TORVANE_INLINE uint8_t* Room(uint8_t* p, size_t text, size_t records) {
    size_t room = text + records * kMaxRecordBytes;
    if (static_cast<size_t>(limit - p) >= room) return p;
    return Grow(p, room + records * kTextBytesPerToken);
  }

  uint8_t* Grow(uint8_t* p, size_t n) {
    size_t at = p == nullptr ? 0 : static_cast<size_t>(p - buffer.data());
    buffer.grow_by(n);
    limit = buffer.data() + buffer.size();
    return buffer.data() + at;
  }

  // The buffer, written up to `end`.
  base::Vector<uint8_t> Take(const uint8_t* end) {
    buffer.resize(static_cast<size_t>(end - buffer.data()));
    return base::Move(buffer);
  }
};

// What writing the output format keeps: the buffer, the identifier numbers and the
// records still to be written, for which the buffer keeps room. Each token takes one
// record (a group's two: its run's header and its Nested), and the top-level run's
// header one more.
struct Output {
  Writer w;
  IdentNumbers idents;
  size_t left;

  explicit Output(size_t tokens) : w(tokens + 1), idents(tokens), left(tokens + 1) {}
};

// Writes the tree count and the trees of one run, tokens [first, last), with `p` just
// past the run's other header fields; a group among the trees is Nested. Returns the
// position after the run.
uint8_t* PutRun(Output& out, uint8_t* p, const Token* first, const Token* last) {
  --out.left;  // the header
  // An offset, as the buffer may move before the count is known.
  size_t count_at = static_cast<size_t>(p - out.w.start());
  p += 4;
  uint32_t count = 0;
  for (const Token* next = first; next != last; ++count) {
    const Token& t = *next;
    --out.left;
    switch (t.kind) {
      case Kind::Open:
        *p++ = static_cast<uint8_t>(Tag::Nested);
        next += t.partner + 1;
        continue;
      case Kind::Ident:
      case Kind::Literal:
        p = out.w.Room(p, t.text.size(), out.left + 1);
        if (t.kind == Kind::Literal) {
          if (t.slot != 0) {  // origin
            *p++ = static_cast<uint8_t>(Tag::CopyLiteral);
            p = PutU32(p, t.slot);
          } else {
            *p++ = static_cast<uint8_t>(Tag::Literal);
            p = PutText(p, t.text);
          }
          break;
        }
        if (t.slot != token::kCallSite) {  // resolved_at
          *p++ = static_cast<uint8_t>(Tag::ResolvedAt);
          p = PutU32(p, t.slot);
        }
        if (uint32_t number = out.idents.Seen(t); number != token::kNone) {
          *p++ = static_cast<uint8_t>(Tag::SameIdent);
          p = PutU32(p, number);
        } else {
          *p++ = static_cast<uint8_t>(t.flag != 0 ? Tag::RawIdent : Tag::Ident);
          p = PutText(p, t.text);
        }
        break;
      case Kind::Punct:
        *p++ = static_cast<uint8_t>(t.flag != 0 ? Tag::PunctJoint : Tag::PunctAlone);
        *p++ = static_cast<uint8_t>(t.text.data()[0]);
        break;
      case Kind::Close: break;  // never one of a run's trees: a group's run ends before its Close
    }
    p = PutU32(p, t.span);
    ++next;
  }
  PutU32(out.w.start() + count_at, count);
  return p;
}

// Writes `tokens` as records of the input format, in one pass.
base::Vector<uint8_t> SerializeInput(const TokenStream& tokens) {
  const Token* const end = tokens.data() + tokens.size();
  Writer w(tokens.size());
  uint8_t* p = w.start();
  for (const Token* next = tokens.data(); next != end; ++next) {
    const Token& t = *next;
    switch (t.kind) {
      case Kind::Ident:
      case Kind::Literal:
        p = w.Room(p, t.text.size(), static_cast<size_t>(end - next));
        *p++ = static_cast<uint8_t>(t.kind == Kind::Literal ? Tag::Literal
                                    : t.flag != 0           ? Tag::RawIdent
                                                            : Tag::Ident);
        p = PutText(p, t.text);
        break;
      case Kind::Punct:
        *p++ = static_cast<uint8_t>(t.flag != 0 ? Tag::PunctJoint : Tag::PunctAlone);
        *p++ = static_cast<uint8_t>(t.text.data()[0]);
        break;
      case Kind::Open:
        *p++ = static_cast<uint8_t>(Tag::Open);
        *p++ = t.flag;
        break;
      case Kind::Close: *p++ = static_cast<uint8_t>(Tag::Close); break;
    }
  }
  return w.Take(p);
}

}  // namespace

error::Result<TokenStream> Decode(const uint8_t* data, size_t len) {
  TokenStream out;
  // A buffer the bridge made wrongly: the two sides disagree, an internal error.
  if (len >= kMaxInputBytes || !DecodeInto(data, len, out)) {
    return error::Error(error::msg::InternalError, token::kCallSite);
  }
  return base::Move(out);
}

base::Vector<uint8_t> Encode(const TokenStream& tokens) {
  Output out(tokens.size());
  uint8_t* p = out.w.start();
  // Walking back, a group's Open comes after those of every group inside it and of the
  // groups right of it: the order its runs must take.
  const Token* const begin = tokens.data();
  for (const Token* open = begin + tokens.size(); open-- != begin;) {
    if (open->kind != Kind::Open) continue;
    *p++ = static_cast<uint8_t>(Tag::Group);
    *p++ = open->flag;
    p = PutU32(p, open->span);
    p = PutRun(out, p, open + 1, open + open->partner);
  }
  *p++ = static_cast<uint8_t>(Tag::Stream);
  p = PutRun(out, p, begin, begin + tokens.size());
  return out.w.Take(p);
}

base::Vector<uint8_t> EncodeInput(const TokenStream& tokens) { return SerializeInput(tokens); }

}  // namespace torvane::wire
