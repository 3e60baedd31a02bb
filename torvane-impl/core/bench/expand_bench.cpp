// Expansion time per derive: the engine alone on lexed tokens, and the whole C ABI call
// (decode, expand, encode) on a bridge buffer, for a few representative inputs and for a
// realistic corpus (bench/corpus.rs), one of whose derives each iteration expands in turn;
// and how the time grows with the number of distinct placeholders, which must stay linear.
#include <benchmark/benchmark.h>

#include <cstdio>  // std::fopen, std::fread
#include <string>  // std::string
#include <string_view>
#include <vector>  // std::vector

#include "base/arena.h"
#include "derive/expand.h"
#include "expand/derive_items.h"
#include "lex/lex.h"
#include "std_interop.h"
#include "torvane/torvane.h"
#include "wire/wire.h"

namespace {

constexpr std::string_view kPlaceholderAndSource = R"(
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

std::string ReadCorpus() {
  std::string text;
  if (FILE* f = std::fopen(TORVANE_SOURCE_DIR "/bench/corpus.rs", "rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

// The corpus's derive inputs, lexed once; they point into the lexer's arena and text.
struct Corpus {
  std::string text = ReadCorpus();
  torvane::base::Arena arena;
  std::vector<torvane::expand::DeriveItem> items;

  Corpus() {
    torvane::base::ArenaScope scope(arena);
    items = torvane::expand::FindDeriveItems(torvane::lex::Lex(text).tokens);
  }
};

const Corpus& TheCorpus() {
  static const Corpus corpus;
  return corpus;
}

void BM_EngineCorpus(benchmark::State& state) {
  const auto& items = TheCorpus().items;
  if (items.empty()) return state.SkipWithError("bench/corpus.rs has no derive");
  size_t next = 0;
  for (auto _ : state) {
    torvane::base::Arena arena;
    torvane::base::ArenaScope scope(arena);
    auto out = torvane::derive::DeriveError(items[next].input);
    benchmark::DoNotOptimize(out.data());
    next = next + 1 == items.size() ? 0 : next + 1;
  }
}

void BM_CAbiCorpus(benchmark::State& state) {
  std::vector<torvane::base::Vector<uint8_t>> inputs;
  for (const auto& item : TheCorpus().items) {
    inputs.push_back(torvane::wire::EncodeInput(item.input));
  }
  if (inputs.empty()) return state.SkipWithError("bench/corpus.rs has no derive");
  size_t next = 0;
  for (auto _ : state) {
    uint8_t* out = nullptr;
    size_t len = 0;
    torvane_derive_error(inputs[next].data(), inputs[next].size(), &out, &len);
    benchmark::DoNotOptimize(out);
    torvane_free(out, len);
    next = next + 1 == inputs.size() ? 0 : next + 1;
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
BENCHMARK(BM_DistinctPlaceholders)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Engine, placeholder_and_source, kPlaceholderAndSource);
BENCHMARK_CAPTURE(BM_Engine, generic_from_backtrace, kGeneric);
BENCHMARK_CAPTURE(BM_CAbi, placeholder_and_source, kPlaceholderAndSource);
BENCHMARK_CAPTURE(BM_CAbi, generic_from_backtrace, kGeneric);
BENCHMARK(BM_EngineCorpus);
BENCHMARK(BM_CAbiCorpus);

}  // namespace

BENCHMARK_MAIN();
