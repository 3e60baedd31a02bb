/* The engine's C ABI: one call and one free. Nothing unwinds across it. */
#ifndef TORVANE_TORVANE_H_
#define TORVANE_TORVANE_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define TORVANE_NOEXCEPT noexcept
extern "C" {
#else
#define TORVANE_NOEXCEPT
#endif

/* Set on a span id of the output buffer: the token is located at the span that the other
   bits name but resolves names at the call site (proc_macro's `Span::resolved_at`).
   Input span ids stay below it. */
#define TORVANE_FLAG_RESOLVED_AT_CALL_SITE 2147483648u

/* Expands one `#[derive(Error)]` input given as a bridge buffer (see wire_tags.def).
   On return `*out` holds the output buffer and `*out_len` its size; the buffer belongs
   to the engine until passed to torvane_free. Always succeeds: every failure, including
   a malformed buffer or an internal error, is answered with `compile_error!` tokens.
   `*out` is null only when even that answer could not be allocated. */
void torvane_derive_error(const uint8_t* input, size_t input_len, uint8_t** out,
                          size_t* out_len) TORVANE_NOEXCEPT;

void torvane_free(uint8_t* buffer, size_t len) TORVANE_NOEXCEPT;

/* The message of an internal error, NUL-terminated static text: what the bridge shows
   when it cannot complete an expansion itself. */
const char* torvane_internal_error_message(void) TORVANE_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* TORVANE_TORVANE_H_ */
