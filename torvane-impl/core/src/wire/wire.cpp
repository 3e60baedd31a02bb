#include "wire/wire.h"

#include <cstring>      // std::memcpy
#include "base/inline.h"
#include "base/string_view.h"

#include "error/messages.h"
#include "torvane/torvane.h"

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

// Reads the input buffer with bounds checks; any shortfall marks it failed.
class Reader {
 public:
  Reader(const uint8_t* data, size_t len) : data_(data), len_(len) {}
  bool AtEnd() const { return pos_ >= len_; }
  bool failed() const { return failed_; }
  uint8_t Byte() {
    if (pos_ >= len_) return Fail();
    return data_[pos_++];
  }
  uint32_t U32() {
    if (len_ - pos_ < 4) return Fail();
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | data_[pos_ + i];
    pos_ += 4;
    return v;
  }
  base::StringView Text() {
    uint32_t n = U32();
    if (failed_ || len_ - pos_ < n) return Fail(), base::StringView();
    base::StringView s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  uint8_t Fail() {
    failed_ = true;
    pos_ = len_;
    return 0;
  }
  const uint8_t* data_;
  size_t len_;
  size_t pos_ = 0;
  bool failed_ = false;
};

constexpr base::StringView kPunctChars = "!#$%&'*+,-./:;<=>?@^|~";

// Text the bridge could only have sent for an identifier: no empty text, no ASCII
// character outside [A-Za-z0-9_], no leading digit.
bool IsIdentText(base::StringView s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x80 && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      (c >= '0' && c <= '9') || c == '_')) {
      return false;
    }
  }
  return true;
}

// Decodes one record into `out`; false for a malformed one.
class Decoder {
 public:
  Decoder(const uint8_t* data, size_t len) : r_(data, len) {}

  bool Run() {
    while (!r_.AtEnd()) {
      if (!Record() || r_.failed()) return false;
    }
    return open_.empty();
  }
  TokenStream& tokens() { return out_; }

 private:
  bool Record() {
    Token t;
    auto tag = static_cast<Tag>(r_.Byte());
    switch (tag) {
      case Tag::Ident:
      case Tag::RawIdent:
        t.kind = Kind::Ident;
        t.text = r_.Text();
        t.flag = tag == Tag::RawIdent ? 1 : 0;
        if (!IsIdentText(t.text)) return false;
        break;
      case Tag::PunctAlone:
      case Tag::PunctJoint: {
        uint8_t c = r_.Byte();
        size_t at = kPunctChars.find(static_cast<char>(c));
        if (at == base::StringView::npos) return false;
        t.kind = Kind::Punct;
        t.text = kPunctChars.substr(at, 1);
        t.flag = tag == Tag::PunctJoint ? 1 : 0;
        break;
      }
      case Tag::Literal:
        t.kind = Kind::Literal;
        t.text = r_.Text();
        if (t.text.empty()) return false;
        t.flag = static_cast<uint8_t>(token::ClassifyLiteral(t.text));
        t.origin = ++literals_;
        break;
      case Tag::Open: {
        uint8_t d = r_.Byte();
        if (d > static_cast<uint8_t>(Delim::None) || open_.size() >= kMaxDepth) return false;
        t.kind = Kind::Open;
        t.flag = d;
        t.span = next_span_;
        t.open_span = next_span_ + 1;
        next_span_ += 3;
        open_.push_back(static_cast<uint32_t>(out_.size()));
        out_.push_back(t);
        return true;
      }
      case Tag::Close: {
        if (open_.empty()) return false;
        uint32_t open = open_.back();
        open_.pop_back();
        t.kind = Kind::Close;
        t.flag = out_[open].flag;
        t.span = out_[open].span + 2;
        t.partner = static_cast<uint32_t>(out_.size()) - open;
        out_[open].partner = t.partner;
        out_.push_back(t);
        return true;
      }
      default:
        return false;
    }
    t.span = next_span_++;
    out_.push_back(t);
    return true;
  }

  Reader r_;
  TokenStream out_;
  base::Vector<uint32_t> open_;
  token::SpanId next_span_ = 1;
  uint32_t literals_ = 0;
};

// Appends records to a byte buffer in chunks (the engine is often built without
// optimisation, where a call per byte would dominate the encoding).
class Writer {
 public:
  explicit Writer(size_t tokens) { out_.reserve(tokens * 12); }
  TORVANE_INLINE void Byte(uint8_t b) { out_.push_back(b); }
  TORVANE_INLINE void Tag(wire::Tag tag) { Byte(static_cast<uint8_t>(tag)); }
  TORVANE_INLINE void U32(uint32_t v) {
    uint8_t* bytes = out_.grow_by(4);
    bytes[0] = static_cast<uint8_t>(v);
    bytes[1] = static_cast<uint8_t>(v >> 8);
    bytes[2] = static_cast<uint8_t>(v >> 16);
    bytes[3] = static_cast<uint8_t>(v >> 24);
  }
  TORVANE_INLINE void Text(base::StringView s) {
    U32(static_cast<uint32_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  base::Vector<uint8_t> Take() { return base::Move(out_); }

 private:
  TORVANE_INLINE void Bytes(const void* data, size_t n) {
    if (n != 0) std::memcpy(out_.grow_by(n), data, n);
  }
  base::Vector<uint8_t> out_;
};

// Writes one token's record, without any span.
void WriteRecord(Writer& w, const Token& t) {
  switch (t.kind) {
    case Kind::Ident:
      w.Tag(t.IsRaw() ? Tag::RawIdent : Tag::Ident);
      w.Text(t.text);
      break;
    case Kind::Punct:
      w.Tag(t.IsJoint() ? Tag::PunctJoint : Tag::PunctAlone);
      w.Byte(static_cast<uint8_t>(t.text[0]));
      break;
    case Kind::Literal:
      w.Tag(Tag::Literal);
      w.Text(t.text);
      break;
    case Kind::Open:
      w.Tag(Tag::Open);
      w.Byte(t.flag);
      break;
    case Kind::Close:
      w.Tag(Tag::Close);
      break;
  }
}

}  // namespace

error::Result<TokenStream> Decode(const uint8_t* data, size_t len) {
  Decoder d(data, len);
  // A buffer the bridge made wrongly: the two sides disagree, an internal error.
  if (len >= kMaxInputBytes || !d.Run()) {
    return error::Error(error::msg::InternalError, token::kCallSite);
  }
  return base::Move(d.tokens());
}

base::Vector<uint8_t> Encode(const TokenStream& tokens) {
  Writer w(tokens.size());
  for (const Token& t : tokens) {
    if (t.kind == Kind::Literal && t.origin != 0) {
      w.Tag(Tag::CopyLiteral);
      w.U32(t.origin);
    } else {
      WriteRecord(w, t);
    }
    if (t.kind != Kind::Close) w.U32(t.span);
  }
  return w.Take();
}

base::Vector<uint8_t> EncodeInput(const TokenStream& tokens) {
  Writer w(tokens.size());
  for (const Token& t : tokens) WriteRecord(w, t);
  return w.Take();
}

}  // namespace torvane::wire
