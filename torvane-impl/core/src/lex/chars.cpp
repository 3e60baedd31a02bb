/*
 * Classifies bytes by table and code points by comparison: the lexer dispatches on the class of a
 * token's first byte, and tests for whitespace after decoding a multi-byte character.
 */
#include "lex/chars.h"

namespace torvane::lex {

ByteClass ClassOf(uint8_t byte) {
  constexpr ByteClass W = ByteClass::White, I = ByteClass::Ident, D = ByteClass::Digit,
                      Q = ByteClass::Quote, S = ByteClass::DoubleQuote, L = ByteClass::Slash,
                      O = ByteClass::Op, B = ByteClass::Open, E = ByteClass::Close,
                      N = ByteClass::NonAscii, X = ByteClass::Invalid;
  // Indexed by byte value, sixteen to a row: `r` is 0x72, so row 7, column 2, `Ident`. Bytes such
  // as 0xC0 or 0xFF count as `NonAscii` though no valid UTF-8 has them; `Lexer::Run` checks the
  // encoding before it asks for a class.
  static constexpr ByteClass kTable[256] = {
      X, X, X, X, X, X, X, X, X, W, W, W, W, W, X, X,  // 0x00
      X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,  // 0x10
      W, O, S, O, O, O, O, Q, B, E, O, O, O, O, O, L,  //  !"#$%&'()*+,-./
      D, D, D, D, D, D, D, D, D, D, O, O, O, O, O, O,  // 0123456789:;<=>?
      O, I, I, I, I, I, I, I, I, I, I, I, I, I, I, I,  // @ABCDEFGHIJKLMNO
      I, I, I, I, I, I, I, I, I, I, I, B, X, E, O, I,  // PQRSTUVWXYZ[\]^_
      X, I, I, I, I, I, I, I, I, I, I, I, I, I, I, I,  // `abcdefghijklmno
      I, I, I, I, I, I, I, I, I, I, I, B, O, E, O, X,  // pqrstuvwxyz{|}~ DEL
      X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,  // 0x80: continuation bytes
      X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,  // 0x90
      X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,  // 0xA0
      X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,  // 0xB0
      N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,  // 0xC0: lead bytes
      N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,  // 0xD0
      N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,  // 0xE0
      N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,  // 0xF0
  };
  return kTable[byte];
}

bool IsWhitespace(uint32_t cp) {
  // U+0085 is the bytes C2 85, so it arrives through `NonAscii`, not `White`. U+00A0 is absent and
  // ends as an unknown token.
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0x200E || cp == 0x200F ||
         cp == 0x2028 || cp == 0x2029;
}

}  // namespace torvane::lex
