// Expansion time per derive: the engine alone on lexed tokens, and the whole C ABI call
// (decode, expand, encode) on a bridge buffer, for a few representative inputs; and how
// the time grows with the number of distinct placeholders, which must stay linear.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "base/arena.h"
#include "derive/expand.h"
#include "lex/lex.h"
#include "torvane/torvane.h"
#include "std_interop.h"
#include "wire/wire.h"

namespace {

constexpr std::string_view kWorkedExample = R"(
#[error("failed to read {path}")]
pub struct ReadError { path: PathBuf, #[source] source: io::Error })";

constexpr std::string_view kGeneric = R"(
/// A failure of one step.
#[error("step {step} failed: {}", .source.describe())]
pub struct StepFailed<'a, E: Clone + 'a, const N: usize> where E: Send {
    step: u32,
    name: &'a str,
    #[from] #[backtrace] source: E,
    values: [u8; N],
})";

void BM_Engine(benchmark::State& state, std::string_view source) {
  torvane::base::Arena lex_arena;
  torvane::base::ArenaScope lex_scope(lex_arena);
  torvane::lex::Lexed lexed = torvane::lex::Lex(source);
  for (auto _ : state) {
    torvane::base::Arena arena;
    torvane::base::ArenaScope scope(arena);
    auto out = torvane::derive::DeriveError(lexed.tokens);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_CAbi(benchmark::State& state, std::string_view source) {
  torvane::base::Arena lex_arena;
  torvane::base::ArenaScope lex_scope(lex_arena);
  auto input = torvane::wire::EncodeInput(torvane::lex::Lex(source).tokens);
  for (auto _ : state) {
    uint8_t* out = nullptr;
    size_t len = 0;
    torvane_derive_error(input.data(), input.size(), &out, &len);
    benchmark::DoNotOptimize(out);
    torvane_free(out, len);
  }
}

// A struct of `n` fields whose format names each of them once, and as many explicit
// `name = value` arguments that more placeholders name.
std::string ManyPlaceholders(int n) {
  std::string format, args, fields;
  for (int i = 0; i < n; ++i) {
    std::string field = "f" + std::to_string(i), arg = "a" + std::to_string(i);
    format += "{" + field + (i % 2 == 0 ? "}" : ":?}") + " {" + arg + "} ";
    args += ", " + arg + " = " + std::to_string(i);
    fields += field + ": u32, ";
  }
  return "#[error(\"" + format + "\"" + args + ")] pub struct Many { " + fields + "}";
}

void BM_DistinctPlaceholders(benchmark::State& state) {
  std::string source = ManyPlaceholders(static_cast<int>(state.range(0)));
  BM_Engine(state, source);
  state.SetComplexityN(state.range(0));
}

// The fitted order (printed as BigO) must stay N or NlgN; quadratic work shows as N^2.
BENCHMARK(BM_DistinctPlaceholders)->Arg(1000)->Arg(3000)->Arg(10000)->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Engine, worked_example, kWorkedExample);
BENCHMARK_CAPTURE(BM_Engine, generic_from_backtrace, kGeneric);
BENCHMARK_CAPTURE(BM_CAbi, worked_example, kWorkedExample);
BENCHMARK_CAPTURE(BM_CAbi, generic_from_backtrace, kGeneric);

}  // namespace

BENCHMARK_MAIN();
