// torvane-expand: what #[derive(Error)] generates for the items of a Rust source file.
// `torvane-expand --help` describes the use; the help text below is the reference.
#include <cstdio>       // std::fprintf
#include <fstream>      // std::ifstream, std::ofstream
#include <iostream>     // std::cin, std::cout, std::cerr
#include <iterator>     // std::istreambuf_iterator
#include <string>       // std::string
#include <string_view>  // std::string_view
#include <vector>       // std::vector

#include "base/arena.h"
#include "base/check.h"
#include "derive/expand.h"
#include "expand/derive_items.h"
#include "expand/diagnostic.h"
#include "expand/rustfmt.h"
#include "layout/layout.h"
#include "lex/lex.h"
#include "wire/wire.h"

namespace {

using torvane::token::Kind;
using torvane::token::Token;

// The raw string ends at the first closing parenthesis followed directly by a double quote, so the
// help text can't contain that pair. ParseArgs prints it unchanged to standard output. The short
// usage line in Usage is a separate string, so a new option has to be added to both.
constexpr const char* kHelp = R"(usage: torvane-expand [OPTIONS] [FILE.rs | -]

Prints what #[derive(Error)] generates for every struct, enum and union of FILE.rs
(standard input when FILE is `-` or absent), at its top level or in its inline
modules, whose derive list names `Error`: a `// Name` line (`// module::Name` in a
module), then the item's implementations as Rust source. Each item goes to the derive
as rustc hands it over: with its other attributes, without the derive attribute
itself, and configured for a build with the --cfg and --features values given (none by
default): a `#[cfg_attr(PREDICATE, ATTRS)]` whose predicate holds becomes ATTRS, one
whose predicate does not goes, and so does an item, module, variant, field or generic
parameter under a `#[cfg(PREDICATE)]` that does not hold. A name no value is given for
is not set, as for rustc, except a name rustc sets itself for the target or the build
(`unix`, `windows`, `target_*`, `debug_assertions`, `test`, `panic`, `doc`, ...): a
predicate that needs one of those, given neither with --cfg nor with --target-cfg, is
reported as not evaluated, and the item it decides is not expanded. Derives inside
functions, macros and other bodies are not expanded; a note on standard error says
where each is.

The implementations are formatted by rustfmt (`rustfmt --edition 2021`; the program
named by the RUSTFMT environment variable, else `rustfmt` on PATH) and, without
rustfmt, in a built-in layout: one statement per line, indented by braces.

Compile errors are printed to standard error as rustc prints them: `FILE:LINE:COL:
error: MESSAGE`, the source line and carets under the span.

Options:
  --cfg SPEC         set a cfg value, `NAME` or `NAME="VALUE"`, as rustc's --cfg;
                     repeatable. A name given here is known: `--cfg 'target_os="linux"'`
                     makes `target_os = "macos"` false
  --features LIST    set `feature="F"` for each F of the comma- or space-separated LIST,
                     as Cargo does; repeatable
  --target-cfg FILE  the values rustc sets for the build, one a line, as
                     `rustc --print cfg [--target TRIPLE]` prints them; its names that
                     are not set are then false
  --no-rustfmt       use the built-in layout even when rustfmt is available
  --tokens           print the lexed tokens of the file and their spans instead, one
                     line each, as tools/lex_vs_rustc.py compares them with rustc's
  --emit-wire OUT    also write the bridge input buffer of the first derived item (of
                     the whole file when there is none) to OUT, as the wire fuzzer's
                     seeds are made
  -h, --help         print this help

Exit status:
  0  every item expanded (a note on standard error when no item derives Error)
  1  a compile error in some item, or a cfg predicate that decides an item and could
     not be evaluated (the other items are still printed), or the file could not be
     read or lexed
  2  wrong usage
  3  an internal error of the engine
)";

// The initial values are what a run without arguments gets: standard input, no wire file, rustfmt
// on. The two pointers refer to strings in argv, so nothing here frees them. The cfg set
// accumulates over --cfg, --features and --target-cfg, in the order they are given.
struct Options {
  const char* file = nullptr;  // nullptr for standard input
  const char* wire_out = nullptr;
  torvane::expand::CfgSet cfg;
  bool dump_tokens = false;
  bool rustfmt = true;
};

// Passing the same id as both ends of the range makes it cover exactly one span.
std::string Where(const torvane::lex::Lexed& l, torvane::token::SpanId id) {
  return torvane::lex::FormatRange(l, id, id);
}

// Tokens as words (`r#x`, `+~` for joint punctuation, `L:text` for literals, delimiters
// for groups), then the span of each (whole, open and close for a group) joined by " | ".
void DumpTokens(const torvane::lex::Lexed& l) {
  std::string words, spans;
  for (size_t i = 0; i < l.tokens.size(); ++i) {
    const Token& t = l.tokens[i];
    std::string word, span;
    // Computed for each token but used only for Open and Close. The order Paren, Brace, Bracket,
    // None must match both delimiter strings below, and the mask keeps the index within their four
    // characters.
    int d = static_cast<int>(t.flag);  // Paren, Brace, Bracket, None
    switch (t.kind) {
      case Kind::Ident: word = (t.IsRaw() ? "r#" : "") + std::string(t.text); break;
      case Kind::Punct: word = std::string(t.text) + (t.IsJoint() ? "~" : ""); break;
      case Kind::Literal: word = "L:" + std::string(t.text); break;
      case Kind::Open:
        // An invisible group has no source character of its own, so it is shown as `<` and `>`.
        word = std::string(1, "({[<"[d & 3]);
        // The closing span is stored on the Close token, which is found by adding `partner`, an
        // offset relative to this token, to the index.
        span = Where(l, t.span) + " " + Where(l, t.open_span()) + " " +
               Where(l, l.tokens[i + t.partner].span);
        break;
      case Kind::Close: word = std::string(1, ")}]>"[d & 3]); break;
    }
    // A Close token leaves its span empty, as its Open has already printed it. The separator is
    // still written, so the fields keep step with the words: `a ( b )` gives one span, three
    // spans, one span and an empty field.
    if (t.kind != Kind::Open && t.kind != Kind::Close) span = Where(l, t.span);
    words += (i > 0 ? " " : "") + word;
    spans += (i > 0 ? " | " : "") + span;
  }
  std::cout << words << "\n" << spans << "\n";
}

// A null path selects standard input. ParseArgs turns `-` into null for the source file only, so
// `--target-cfg -` opens a file named `-`. Bytes are read through stream buffer iterators, which
// don't skip whitespace as formatted extraction would.
bool ReadSource(const char* path, std::string* out) {
  if (path == nullptr) {
    out->assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Accepts any container with contiguous one-byte elements, since `size()` is used as the byte
// count. Opening the stream empties an existing file, and binary mode keeps newline bytes from
// being translated on Windows.
template <typename Bytes>
bool WriteFile(const char* path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Returns the exit status for wrong usage, so a caller can report and leave in one statement:
// `return Usage(...)`.
int Usage(const char* problem) {
  std::cerr << "torvane-expand: " << problem
            << "\nusage: torvane-expand [--cfg SPEC] [--features LIST] [--target-cfg FILE] "
               "[--no-rustfmt] [--tokens] [--emit-wire OUT] [FILE.rs | -]\n(--help explains)\n";
  return 2;
}

// Adds the values of a `rustc --print cfg` listing; -1, or the exit status when the
// file cannot be read or holds something else.
int ReadTargetCfg(const char* path, torvane::expand::CfgSet* cfg) {
  std::string text;
  if (!ReadSource(path, &text)) {
    std::cerr << "torvane-expand: cannot read " << path << "\n";
    return 1;
  }
  size_t begin = 0;
  for (size_t line = 1; begin < text.size(); ++line) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string_view spec(text.data() + begin, end - begin);
    // A listing saved with Windows line ends leaves a carriage return on each line, which would
    // otherwise become part of the value.
    if (!spec.empty() && spec.back() == '\r') spec.remove_suffix(1);
    if (!spec.empty() && !cfg->Add(spec)) {
      return Usage((std::string(path) + ":" + std::to_string(line) +
                    ": not a cfg value: " + std::string(spec))
                       .c_str());
    }
    // When the last line has no newline, `end` is the text's size, so `begin` passes it and the
    // loop stops.
    begin = end + 1;
  }
  // Reached only once the whole listing has been accepted. From here, target names the listing did
  // not set count as false instead of unknown.
  cfg->KnowTarget();
  return -1;
}

// The options, or the exit status for a wrong or a help request.
int ParseArgs(int argc, char** argv, Options* options) {
  // Needed because `options->file` stays null for `-`, so the pointer alone can't tell whether a
  // file was named. A second file argument then falls through to the usage error.
  bool file_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      // Arguments are handled from left to right, so help wins over a mistake that comes after it,
      // but not over one before it.
      std::cout << kHelp;
      return 0;
    } else if (arg == "--no-rustfmt") {
      options->rustfmt = false;
    } else if (arg == "--tokens") {
      options->dump_tokens = true;
    } else if (arg == "--emit-wire") {
      if (i + 1 == argc) return Usage("--emit-wire needs a file name");
      options->wire_out = argv[++i];
    } else if (arg == "--cfg") {
      // The bounds test must come first: `Add` runs inside the condition and reads the next
      // argument. The index moves past the value only after it was accepted.
      if (i + 1 == argc || !options->cfg.Add(argv[i + 1])) {
        return Usage("--cfg needs NAME or NAME=\"VALUE\"");
      }
      ++i;
    } else if (arg == "--features") {
      if (i + 1 == argc) return Usage("--features needs a list of features");
      options->cfg.AddFeatures(argv[++i]);
    } else if (arg == "--target-cfg") {
      if (i + 1 == argc) return Usage("--target-cfg needs a file name");
      int status = ReadTargetCfg(argv[++i], &options->cfg);
      if (status >= 0) return status;
    } else if ((arg == "-" || arg[0] != '-') && !file_given) {
      file_given = true;
      options->file = arg == "-" ? nullptr : argv[i];
    } else {
      return Usage(("unexpected argument " + std::string(arg)).c_str());
    }
  }
  return -1;
}

// The expansions under their headers, formatted by rustfmt when asked and possible.
std::string Format(const std::string& laid_out, bool rustfmt) {
  // Empty text, as when no item was expanded, returns before rustfmt is started.
  if (!rustfmt || laid_out.empty()) return laid_out;
  torvane::expand::Formatted f = torvane::expand::Rustfmt(laid_out);
  // Only a failed run is reported. Any other status but Ok falls back to the built-in layout
  // without a message.
  if (f.status == torvane::expand::Formatted::Status::Failed) {
    std::cerr << "torvane-expand: rustfmt failed, showing the built-in layout:\n" << f.errors;
  }
  return f.status == torvane::expand::Formatted::Status::Ok ? f.text : laid_out;
}

int Run(int argc, char** argv) {
  Options options;
  int status = ParseArgs(argc, argv, &options);
  if (status >= 0) return status;
  std::string name = options.file != nullptr ? options.file : "<stdin>";
  std::string source;
  if (!ReadSource(options.file, &source)) {
    std::cerr << "torvane-expand: cannot read " << name << "\n";
    return 1;
  }

  // The arena and its scope are declared before the tokens, notes and items, so they are destroyed
  // after them. Keep that order when adding locals.
  torvane::base::Arena arena;
  torvane::base::ArenaScope scope(arena);
  torvane::lex::Lexed lexed = torvane::lex::Lex(source);
  if (lexed.error) {
    std::cerr << torvane::expand::RenderErrors(name, source, lexed, *lexed.error);
    return 1;
  }
  // Leaves before the cfg values are applied and before any wire file is written, so --tokens
  // shows the file as lexed.
  if (options.dump_tokens) {
    DumpTokens(lexed);
    return 0;
  }
  std::vector<torvane::expand::Note> notes;
  std::vector<torvane::expand::DeriveItem> items =
      torvane::expand::FindDeriveItems(lexed.tokens, options.cfg, &notes);
  bool failed = false;
  for (const torvane::expand::Note& note : notes) {
    torvane::error::Error e(torvane::base::StringView(note.text.data(), note.text.size()),
                            note.first, note.last);
    std::cerr << torvane::expand::RenderErrors(name, source, lexed, e,
                                               note.error ? "error" : "note");
    // An error note makes the exit status 1 but does not stop the run, so the remaining items are
    // still expanded.
    failed = failed || note.error;
  }
  // Written before any expansion, so the input of an item whose derive fails with a compile error
  // or an internal error is still saved.
  if (options.wire_out != nullptr &&
      !WriteFile(options.wire_out,
                 torvane::wire::EncodeInput(items.empty() ? lexed.tokens : items.front().input))) {
    std::cerr << "torvane-expand: cannot write " << options.wire_out << "\n";
    return 1;
  }
  if (items.empty()) {
    std::cerr << "torvane-expand: no struct, enum or union in " << name << " derives Error\n";
  }
  std::string laid_out;
  for (const torvane::expand::DeriveItem& item : items) {
    auto result = torvane::derive::TryDeriveError(item.input);
    if (!result.ok()) {
      std::cerr << torvane::expand::RenderErrors(name, source, lexed, result.error());
      failed = true;
      continue;
    }
    // Each laid-out line already ends in a newline, so one more makes a blank line between items.
    // Testing the text instead of the loop index matters when the first item fails: the output
    // then starts directly with the second item's header.
    if (!laid_out.empty()) laid_out += '\n';
    laid_out += "// " + item.name + "\n" + torvane::layout::LayoutItems(result.value());
  }
  // Output is collected and printed once at the end, so an internal error in a later item leaves
  // standard output without the earlier expansions.
  std::cout << Format(laid_out, options.rustfmt);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const torvane::base::InternalError& e) {
    char where[512];
    // The location goes into a fixed buffer on the stack. A result of zero means there is none to
    // show, and the message is then printed without the colon.
    size_t n = torvane::base::FormatLocation(e, where, sizeof where);
    std::fprintf(stderr, "internal error%s%s\n", n > 0 ? ": " : "", n > 0 ? where : "");
    return 3;
  }
}
