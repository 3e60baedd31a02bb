// The engine's vocabulary types: the arena over many expansions in a row, and, in builds
// with debug checks, misuses of vectors, results and the token's shared slot failing as
// internal errors.
#include <gtest/gtest.h>

#include <cstdint>     // uint8_t
#include <functional>  // std::function
#include <string>      // std::string
#include <vector>      // std::vector

#include "base/arena.h"
#include "base/check.h"
#include "base/vector.h"
#include "derive/expand.h"
#include "error/error.h"
#include "lex/lex.h"
#include "token/print.h"
#include "token/token.h"

namespace torvane::base {
namespace {

// An item whose expansion takes several chunks.
std::string ManyVariants() {
  std::string source = "#[derive(Error)] enum E<T> {";
  for (int i = 0; i < 60; ++i) {
    std::string n = std::to_string(i);
    source += " #[error(\"variant " + n + ": {0:?} {x}\", x = " + n + ")] V" + n + "(Vec<T>),";
  }
  return source + " }";
}

// Expansions one after another, each in an arena of its own as the C ABI makes them,
// with blocks just below, at and above half a chunk, blocks that fill chunks exactly
// (quarter and half chunks) and whole chunks, between the allocations of a real
// expansion. Chunks pass from each arena to the next: a block handed out twice, or a
// chunk given back or reused while in use, shows as a block whose bytes changed or an
// expansion that differs from the first.
TEST(Arena, ManyExpansionsInARow) {
  constexpr size_t kChunk = Arena::kChunkSize;
  const size_t kSizes[] = {kChunk / 2 - 16, kChunk / 2, kChunk / 2 + 16, kChunk / 4, kChunk,
                           3 * kChunk / 2,  100};
  constexpr size_t kKinds = sizeof kSizes / sizeof kSizes[0];
  const std::string source = ManyVariants();
  std::string first;
  for (size_t round = 0; round < 200; ++round) {
    Arena arena;
    ArenaScope scope(arena);
    struct Block {
      const char* data;
      size_t size;
      char fill;
    };
    std::vector<Block> blocks;
    Vector<Vector<char>> vectors;
    std::string expansion;
    for (size_t i = 0; i < kKinds + round % kKinds; ++i) {
      size_t size = kSizes[(round + i) % kKinds];
      char fill = static_cast<char>(round * 31 + i);
      if (i % 2 == 0) {
        vectors.emplace_back(size, fill);
        blocks.push_back({vectors.back().data(), size, fill});
      } else {
        blocks.push_back({arena.Intern(std::string(size, fill)).data(), size, fill});
      }
      if (i == kKinds / 2) {
        lex::Lexed lexed = lex::Lex(source);
        ASSERT_FALSE(lexed.error);
        expansion = token::Print(derive::DeriveError(lexed.tokens));
      }
    }
    for (const Block& b : blocks) {
      ASSERT_EQ(std::string(b.data, b.size), std::string(b.size, b.fill))
          << "round " << round << ", a block of " << b.size;
    }
    if (round == 0) first = expansion;
    ASSERT_EQ(expansion, first) << "round " << round;
  }
  EXPECT_NE(first.find("variant 59"), std::string::npos);
}

#ifdef TORVANE_DEBUG_CHECKS
// Each misuse throws the internal error of its check, which the C ABI turns into a
// compile error (see the Entry tests).
TEST(DebugChecks, MisusesAreInternalErrors) {
  Arena arena;
  ArenaScope scope(arena);
  Vector<int> two{1, 2};
  Vector<int> none;
  Vector<int> outlived;
  {
    Arena inner;
    ArenaScope inner_scope(inner);
    outlived.push_back(1);  // takes its storage from the inner arena
  }
  error::Result<int> failed = error::Error("x", token::kCallSite);
  error::Result<int> succeeded = 1;
  token::Token ident;
  token::Token literal;
  literal.kind = token::Kind::Literal;
  token::Token open;
  open.kind = token::Kind::Open;

  struct Case {
    const char* misuse;
    std::function<void()> run;
    const char* check;
  };
  const Case kCases[] = {
      {"an index past the end", [&] { (void)two[2]; }, "i < size_"},
      {"the last of none", [&] { (void)none.back(); }, "size_ != 0"},
      {"the first of none", [&] { (void)none.front(); }, "size_ != 0"},
      {"popping none", [&] { none.pop_back(); }, "size_ != 0"},
      {"reading after the arena", [&] { (void)outlived[0]; }, "ArenaAlive(arena_)"},
      {"appending after the arena", [&] { outlived.push_back(3); }, "ArenaAlive(arena_)"},
      {"iterating after the arena", [&] { (void)outlived.begin(); }, "ArenaAlive(arena_)"},
      {"the value of an error", [&] { (void)failed.value(); }, "ok_"},
      {"the error of a value", [&] { (void)succeeded.error(); }, "!ok_"},
      {"an identifier's opening span", [&] { (void)ident.open_span(); }, "kind == Kind::Open"},
      {"a group's literal number", [&] { (void)open.origin(); }, "kind == Kind::Literal"},
      {"a literal's resolution", [&] { (void)literal.resolved_at(); }, "kind == Kind::Ident"},
      {"setting an identifier's literal number", [&] { ident.set_origin(1); },
       "kind == Kind::Literal"},
      {"setting a literal's opening span", [&] { literal.set_open_span(1); }, "kind == Kind::Open"},
      {"resolving a group", [&] { token::ResolveAs(open, 2); }, "kind == Kind::Ident"},
  };
  for (const Case& c : kCases) {
    try {
      c.run();
      ADD_FAILURE() << c.misuse << " passed";
    } catch (const InternalError& e) {
#ifndef NDEBUG
      EXPECT_STREQ(e.condition, c.check) << c.misuse;
#endif
    }
  }
  // The uses next to them pass, and a vector moved from after its arena is empty and
  // free to grow again.
  Vector<int> taken = Move(outlived);
  outlived.push_back(4);
  EXPECT_EQ(outlived.back(), 4);
  EXPECT_EQ(two[1] + two.back() + two.front(), 5);
  EXPECT_EQ(succeeded.value() + static_cast<int>(failed.error().messages().size()), 2);
  EXPECT_EQ(ident.resolved_at() + literal.origin() + open.open_span(), 0u);
}
#endif

}  // namespace
}  // namespace torvane::base
