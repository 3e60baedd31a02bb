// The bridge buffer (the format is described in include/torvane/wire_tags.def).
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // uint8_t

#include "base/vector.h"
#include "error/error.h"
#include "token/token.h"

namespace torvane::wire {

enum class Tag : uint8_t {
#define TORVANE_WIRE_TAG(name, value) name = value,
#include "torvane/wire_tags.def"
#undef TORVANE_WIRE_TAG
};

// Decodes an input buffer. Any malformed buffer (truncated, unbalanced, bad tag or
// delimiter, text no token could have) is an error at the call site. Groups nest to any
// depth: the open groups are kept on an explicit stack.
error::Result<token::TokenStream> Decode(const uint8_t* data, size_t len);

// Encodes an output stream: each group's trees as a run after the runs of the groups
// inside it, repeated identifiers and literals copied unchanged from the input by number.
base::Vector<uint8_t> Encode(const token::TokenStream& tokens);

// Encodes a stream in the input format, as the bridge would send it. Not used by the
// product (the bridge encodes its input): for tests, fuzz targets and tools, which have no
// rustc.
base::Vector<uint8_t> EncodeInput(const token::TokenStream& tokens);

}  // namespace torvane::wire
