/*
 * Runs the shared token-layer check over a literal's body and turns the problem it reports into
 * the lexer's own form, using the problem's enum value as the index into a table of messages.
 */
#include "lex/escape.h"

namespace torvane::lex {

namespace {

// The message of each body problem, in the order of `token::BodyProblem`.
constexpr base::StringView kBodyMessages[] = {
    msg::UnknownEscape,       msg::UnknownByteEscape,
    msg::HexTooShort,         msg::HexInvalidChar,
    msg::HexOutOfRange,       msg::UnicodeNoBrace,
    msg::UnicodeEmpty,        msg::UnicodeLeadingUnderscore,
    msg::UnicodeUnterminated, msg::UnicodeInvalidChar,
    msg::UnicodeOverlong,     msg::UnicodeInvalid,
    msg::UnicodeInByte,       msg::NonAsciiByteStr,
    msg::NonAsciiByte,        msg::NonAsciiRawByteStr,
    msg::BareCrStr,           msg::BareCrRawStr,
    msg::MustEscape,          msg::EmptyChar,
    msg::MoreThanOneChar,     msg::MoreThanOneByte,
    msg::NulInCStr,
};
// Catches a missing or extra row as long as `NulInCStr` stays the last enumerator; two swapped
// rows would still compile and report the wrong message.
static_assert(sizeof(kBodyMessages) / sizeof(kBodyMessages[0]) ==
                  static_cast<size_t>(token::BodyProblem::NulInCStr) + 1,
              "one message per body problem");

}  // namespace

base::Optional<Problem> CheckLiteralBody(base::StringView src, size_t lo, size_t hi, Quoted kind) {
  base::Optional<token::BodyError> e = token::CheckBody(src, lo, hi, kind);
  if (!e) return base::nullopt;
  base::StringView message = kBodyMessages[static_cast<size_t>(e->problem)];
  // A filled message lives in the current arena and must not outlive it; without a detail the
  // constant is returned as it is.
  return Problem{e->detail.empty() ? message : msg::Fill(message, e->detail), e->lo, e->hi};
}

}  // namespace torvane::lex
