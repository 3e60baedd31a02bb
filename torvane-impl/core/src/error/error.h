// Compile errors as values: one or more messages, each over a span range, combined in
// order. Every fallible step returns its value or an `Error`; the first error travels up.
#pragma once

#include <new>  // placement new

#include "base/check.h"
#include "base/inline.h"
#include "base/optional.h"
#include "base/string_view.h"
#include "base/utility.h"
#include "base/vector.h"

#include "token/token.h"

namespace torvane::base {
struct InternalError;
}

namespace torvane::error {

struct Message {
  base::StringView text;  // static or arena storage
  token::SpanId first = token::kCallSite;
  token::SpanId last = token::kCallSite;
};

class Error {
 public:
  Error(base::StringView text, token::SpanId first, token::SpanId last) {
    messages_.push_back({text, first, last});
  }
  Error(base::StringView text, token::SpanId span) : Error(text, span, span) {}
  // A message over the first to the last token of `range`.
  Error(base::StringView text, const token::TokenStream& ts, token::Range range)
      : Error(text, token::FirstSpan(ts, range), token::LastSpan(ts, range)) {}

  const base::Vector<Message>& messages() const { return messages_; }

  // One `::core::compile_error! { "message" }` per message, in order: the path and `!`
  // carry the first span, the braces and the literal the last.
  token::TokenStream ToTokens() const;

 private:
  base::Vector<Message> messages_;
};

// The compile error for a failed internal check, at the call site: the registered
// message, followed in a debug build of the engine by the check and where it is.
Error FromInternalError(const base::InternalError& e);

// A value or the error that prevented it: one of the two, in the same storage.
template <typename T>
class [[nodiscard]] Result {
 public:
  TORVANE_INLINE Result(T value) : ok_(true) {  // NOLINT: implicit by design
    new (&value_) T(base::Move(value));
  }
  TORVANE_INLINE Result(Error error) : ok_(false) {  // NOLINT: implicit by design
    new (&error_) Error(base::Move(error));
  }
  Result(Result&& other) noexcept : ok_(other.ok_) {
    if (ok_) {
      new (&value_) T(base::Move(other.value_));
    } else {
      new (&error_) Error(base::Move(other.error_));
    }
  }
  Result(const Result& other) : ok_(other.ok_) {
    if (ok_) {
      new (&value_) T(other.value_);
    } else {
      new (&error_) Error(other.error_);
    }
  }
  Result& operator=(const Result&) = delete;
  TORVANE_INLINE ~Result() {
    if (ok_) {
      value_.~T();
    } else {
      error_.~Error();
    }
  }
  TORVANE_INLINE bool ok() const { return ok_; }
  TORVANE_INLINE T& value() {
    TORVANE_DCHECK(ok_);
    return value_;
  }
  TORVANE_INLINE Error& error() {
    TORVANE_DCHECK(!ok_);
    return error_;
  }

 private:
  union {
    T value_;
    Error error_;
  };
  bool ok_;
};

// Nothing, or the error of a step that can only fail. Tests like a pointer: true when
// there is an error.
class [[nodiscard]] Status {
 public:
  TORVANE_INLINE Status() {}
  TORVANE_INLINE Status(base::NullOpt) {}                            // NOLINT: implicit by design
  TORVANE_INLINE Status(Error error) : error_(base::Move(error)) {}  // NOLINT: implicit by design
  TORVANE_INLINE ~Status() {}
  TORVANE_INLINE explicit operator bool() const { return error_.has_value(); }
  TORVANE_INLINE Error& operator*() { return *error_; }
  TORVANE_INLINE Error* operator->() { return &*error_; }

 private:
  base::Optional<Error> error_;
};

}  // namespace torvane::error

// Returns the error of a `Status` expression, if any.
#define TORVANE_RETURN_IF_ERROR(expr)                                    \
  do {                                                                   \
    ::torvane::error::Status torvane_status_ = (expr);                   \
    if (torvane_status_) return ::torvane::base::Move(*torvane_status_); \
  } while (0)

// Declares `var` from the value of a `Result` expression or returns its error.
#define TORVANE_ASSIGN_OR_RETURN(var, expr)                                     \
  auto var##_result_ = (expr);                                                  \
  if (!var##_result_.ok()) return ::torvane::base::Move(var##_result_.error()); \
  auto var = ::torvane::base::Move(var##_result_.value())
