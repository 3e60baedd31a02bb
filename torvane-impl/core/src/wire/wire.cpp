#include "wire/wire.h"

#include <cstring>  // std::memcpy, std::memchr

#include "base/inline.h"
#include "base/string_view.h"
#include "error/messages.h"
#include "torvane/torvane.h"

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
bool IsIdentText(base::StringView s) {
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

// Decodes the whole buffer into `out`; false for a malformed one.
bool DecodeInto(const uint8_t* data, size_t len, TokenStream& out) {
  // No record is shorter than two bytes but a Close, which follows an Open: at most
  // two tokens for every three bytes.
  out.reserve(len - len / 3);
  base::Vector<uint32_t> open;  // indices of the Open entries not yet closed
  token::SpanId next_span = 1;
  uint32_t literals = 0;
  size_t at = 0;
  while (at < len) {
    auto tag = static_cast<Tag>(data[at++]);
    Token t;
    switch (tag) {
      case Tag::Ident:
      case Tag::RawIdent:
      case Tag::Literal: {
        if (len - at < 4) return false;
        uint32_t n = GetU32(data + at);
        at += 4;
        if (len - at < n) return false;
        t.text = base::StringView(reinterpret_cast<const char*>(data + at), n);
        at += n;
        if (tag == Tag::Literal) {
          if (n == 0) return false;
          t.kind = Kind::Literal;
          t.flag = static_cast<uint8_t>(token::ClassifyLiteral(t.text));
          t.origin = ++literals;
        } else {
          if (!IsIdentText(t.text)) return false;
          t.kind = Kind::Ident;
          t.flag = tag == Tag::RawIdent ? 1 : 0;
        }
        t.span = next_span++;
        break;
      }
      case Tag::PunctAlone:
      case Tag::PunctJoint: {
        if (at == len || data[at] == 0) return false;
        const void* hit = std::memchr(kPunctChars, data[at++], kPunctCount);
        if (hit == nullptr) return false;
        t.kind = Kind::Punct;
        t.text = base::StringView(static_cast<const char*>(hit), 1);
        t.flag = tag == Tag::PunctJoint ? 1 : 0;
        t.span = next_span++;
        break;
      }
      case Tag::Open: {
        if (at == len || data[at] > static_cast<uint8_t>(Delim::None)) return false;
        t.kind = Kind::Open;
        t.flag = data[at++];
        t.span = next_span;
        t.open_span = next_span + 1;
        next_span += 3;
        open.push_back(static_cast<uint32_t>(out.size()));
        break;
      }
      case Tag::Close: {
        if (open.empty()) return false;
        Token& opener = out[open.back()];
        open.pop_back();
        t.kind = Kind::Close;
        t.flag = opener.flag;
        t.span = opener.span + 2;
        t.partner = static_cast<uint32_t>(out.size()) - static_cast<uint32_t>(&opener - out.data());
        opener.partner = t.partner;
        break;
      }
      default:
        return false;
    }
    out.push_back(t);
  }
  return open.empty();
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

// The buffer being written: `p` the next byte, `limit` the end of the room reserved.
struct Writer {
  base::Vector<uint8_t> buffer;
  uint8_t* p = nullptr;
  uint8_t* limit = nullptr;

  // Makes room for at least `n` more bytes.
  void Reserve(size_t n) {
    size_t at = static_cast<size_t>(p - buffer.data());
    buffer.grow_by(n);
    p = buffer.data() + at;
    limit = buffer.data() + buffer.size();
  }
};

// Writes `tokens` as records: the output format when `kOutput`, else the input format.
// One pass: the buffer starts with room for every record and an average text, and grows
// before a text that would not leave room for the records after it.
template <bool kOutput>
base::Vector<uint8_t> Serialize(const TokenStream& tokens) {
  const Token* const end = tokens.data() + tokens.size();
  Writer w;
  w.Reserve(tokens.size() * (kMaxRecordBytes + kTextBytesPerToken));
  uint8_t* p = w.p;
  for (const Token* next = tokens.data(); next != end; ++next) {
    const Token& t = *next;
    switch (t.kind) {
      case Kind::Ident:
      case Kind::Literal: {
        size_t left = static_cast<size_t>(end - next);  // this token and those after it
        size_t room = t.text.size() + left * kMaxRecordBytes;
        if (static_cast<size_t>(w.limit - p) < room) {
          w.p = p;
          w.Reserve(room + left * kTextBytesPerToken);
          p = w.p;
        }
        if (t.kind == Kind::Literal) {
          if (kOutput && t.origin != 0) {
            *p++ = static_cast<uint8_t>(Tag::CopyLiteral);
            p = PutU32(p, t.origin);
          } else {
            *p++ = static_cast<uint8_t>(Tag::Literal);
            p = PutText(p, t.text);
          }
          break;
        }
        if (kOutput && t.resolved_at != token::kCallSite) {
          *p++ = static_cast<uint8_t>(Tag::ResolvedAt);
          p = PutU32(p, t.resolved_at);
        }
        *p++ = static_cast<uint8_t>(t.flag != 0 ? Tag::RawIdent : Tag::Ident);
        p = PutText(p, t.text);
        break;
      }
      case Kind::Punct:
        *p++ = static_cast<uint8_t>(t.flag != 0 ? Tag::PunctJoint : Tag::PunctAlone);
        *p++ = static_cast<uint8_t>(t.text.data()[0]);
        break;
      case Kind::Open:
        *p++ = static_cast<uint8_t>(Tag::Open);
        *p++ = t.flag;
        break;
      case Kind::Close:
        *p++ = static_cast<uint8_t>(Tag::Close);
        continue;
    }
    if constexpr (kOutput) p = PutU32(p, t.span);
  }
  w.buffer.resize(static_cast<size_t>(p - w.buffer.data()));
  return base::Move(w.buffer);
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

base::Vector<uint8_t> Encode(const TokenStream& tokens) { return Serialize<true>(tokens); }

base::Vector<uint8_t> EncodeInput(const TokenStream& tokens) { return Serialize<false>(tokens); }

}  // namespace torvane::wire
