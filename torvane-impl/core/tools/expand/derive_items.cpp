#include "expand/derive_items.h"

#include <string_view>  // std::string_view

#include "expand/strip.h"
#include "token/builder.h"

namespace torvane::expand {
namespace {

using token::Kind;
using token::Range;
using token::Token;
using token::TokenStream;

// Whether the `(...)` list at `paren` holds a path ending in `Error`.
bool ListsError(const TokenStream& ts, uint32_t paren) {
  const Token* last = nullptr;
  for (uint32_t k = paren + 1; k < paren + ts[paren].partner; k = token::Next(ts, k)) {
    if (ts[k].IsPunct(',')) {
      if (last != nullptr && last->kind == Kind::Ident && last->text == "Error") return true;
      last = nullptr;
    } else {
      last = &ts[k];
    }
  }
  return last != nullptr && last->kind == Kind::Ident && last->text == "Error";
}

// `#[derive(...)]` whose list holds a path ending in `Error`.
bool DerivesError(const TokenStream& ts, Range attr) {
  uint32_t bracket = attr.begin + 1;
  uint32_t close = bracket + ts[bracket].partner;
  uint32_t i = bracket + 1;
  return i + 1 < close && ts[i].IsIdent("derive") && ts[i + 1].IsOpen(token::Delim::Paren) &&
         token::Next(ts, i + 1) == close && ListsError(ts, i + 1);
}

// The end of the item starting at `i`, at most `end`: past its first top-level `;`, or
// past its body braces when they are not inside `<...>` (a const generic default).
uint32_t ItemEnd(const TokenStream& ts, uint32_t i, uint32_t end) {
  int angle = 0;
  for (uint32_t k = i; k < end; k = token::Next(ts, k)) {
    const Token& t = ts[k];
    bool arrow = k > i && ts[k - 1].IsJoint() && (ts[k - 1].IsPunct('-') || ts[k - 1].IsPunct('='));
    if (t.IsPunct(';')) return k + 1;
    if (t.IsPunct('<')) ++angle;
    if (t.IsPunct('>') && !arrow && angle > 0) --angle;
    if (t.IsOpen(token::Delim::Brace) && angle == 0) return token::Next(ts, k);
  }
  return end;
}

// The index past `pub` or `pub(...)` at `i`.
uint32_t PastVisibility(const TokenStream& ts, uint32_t i, uint32_t end) {
  if (i < end && ts[i].IsIdent("pub")) {
    ++i;
    if (i < end && ts[i].IsOpen(token::Delim::Paren)) i = token::Next(ts, i);
  }
  return i;
}

// The name of a struct, enum or union item (`mod` when `keyword` says so) whose head
// starts at `i`, or empty.
std::string_view ItemName(const TokenStream& ts, uint32_t i, uint32_t end,
                          std::string_view keyword = {}) {
  i = PastVisibility(ts, i, end);
  if (i + 1 >= end || ts[i + 1].kind != Kind::Ident) return {};
  const Token& t = ts[i];
  bool matches = keyword.empty() ? t.IsIdent("struct") || t.IsIdent("enum") || t.IsIdent("union")
                                 : t.IsIdent(base::StringView(keyword.data(), keyword.size()));
  return matches ? std::string_view(ts[i + 1].text.data(), ts[i + 1].text.size())
                 : std::string_view();
}

class Finder {
 public:
  Finder(const TokenStream& ts, const CfgSet& cfg, std::vector<Note>* notes)
      : ts_(ts), cfg_(cfg), notes_(notes) {}

  // The items of the file, or of a module's braces, `ts[r]`.
  void Items(Range r, const std::string& path) {
    uint32_t i = r.begin;
    while (i < r.end) {
      if (ts_[i].IsPunct('#') && i + 2 < r.end && ts_[i + 1].IsPunct('!')) {
        if (!InnerAttribute(i + 2, Range{i, r.end}, path)) return;
        i = token::Next(ts_, i + 2);
        continue;
      }
      uint32_t start = i;
      Attributes attrs = ConfigureAttributes(cfg_, ts_, i);
      i = attrs.end;
      if (i >= r.end) break;
      uint32_t end = ItemEnd(ts_, i, r.end);
      Item(attrs, start, Range{i, end}, path);
      i = end > i ? end : i + 1;
    }
  }

  std::vector<DeriveItem> Take() { return std::move(items_); }

 private:
  // The item `ts[item]`, whose outer attributes start at `start`.
  void Item(const Attributes& attrs, uint32_t start, Range item, const std::string& path) {
    std::string_view name = ItemName(ts_, item.begin, item.end);
    std::string_view module = ItemName(ts_, item.begin, item.end, "mod");
    if (attrs.present == Truth::False) return;
    if (attrs.present == Truth::Unknown) {
      if (HasDerive(Range{start, item.end})) {
        std::string what = !name.empty()     ? "`" + path + std::string(name) + "`"
                           : !module.empty() ? "module `" + path + std::string(module) + "`"
                                             : "this item";
        ReportUndecided(attrs.undecided, what);
      }
      return;
    }
    if (!module.empty()) {
      uint32_t brace = item.end - 1;  // the Close of the module's braces
      if (ts_[brace].kind == Kind::Close) {
        brace -= ts_[brace].partner;
        Items(Range{brace + 1, brace + ts_[brace].partner}, path + std::string(module) + "::");
      }
      return;
    }
    if (name.empty()) {
      NoteSkippedDerives(item);
      return;
    }
    token::Builder b;
    bool derive = false;
    const TokenStream& a = attrs.tokens;
    for (uint32_t k = 0; k < a.size(); k = token::Next(a, k + 1)) {
      Range attr{k, token::Next(a, k + 1)};
      if (!derive && DerivesError(a, attr)) {
        derive = true;  // rustc hands the item over without this attribute
      } else {
        b.Append(a, attr);
      }
    }
    if (!derive) return;
    TokenStream body;
    Undecided undecided;
    if (!ConfigureItem(cfg_, ts_, item, &body, &undecided)) {
      ReportUndecided(undecided, "`" + path + std::string(name) + "`");
      return;
    }
    b.Append(body);
    DeriveItem found{path + std::string(name), b.Take()};
    // Literals are numbered within the input the engine sees.
    uint32_t literals = 0;
    for (Token& t : found.input) {
      if (t.kind == Kind::Literal) t.set_origin(++literals);
    }
    items_.push_back(std::move(found));
  }

  // Whether the inner attribute whose brackets are at `bracket` leaves the items after it,
  // up to `rest.end`, in: false for a `cfg` that does not hold, or that cannot be evaluated.
  bool InnerAttribute(uint32_t bracket, Range rest, const std::string& path) {
    uint32_t c = bracket + 1;
    uint32_t close = bracket + ts_[bracket].partner;
    if (c + 1 >= close || !ts_[c].IsIdent("cfg") || !ts_[c + 1].IsOpen(token::Delim::Paren) ||
        token::Next(ts_, c + 1) != close) {
      return true;
    }
    Evaluation e = Evaluate(cfg_, ts_, Range{c + 2, close - 1});
    if (e.truth == Truth::Unknown && HasDerive(rest)) {
      ReportUndecided({e.unknown, e.why},
                      path.empty() ? "the file's items"
                                   : "the items of `" + path.substr(0, path.size() - 2) + "`");
    }
    return e.truth == Truth::True;
  }

  void ReportUndecided(const Undecided& u, const std::string& what) {
    if (notes_ == nullptr) return;
    std::string text =
        "cannot evaluate the cfg predicate `" + PredicateText(ts_, u.predicate) + "`: " + u.why +
        " (give its value with --cfg, or rustc's with --target-cfg); " + what + " is not expanded";
    notes_->push_back({true, std::move(text), token::FirstSpan(ts_, u.predicate),
                       token::LastSpan(ts_, u.predicate)});
  }

  // Whether any attribute inside `ts[r]`, at any depth, derives Error.
  bool HasDerive(Range r) { return NextDerive(r.begin, r.end) < r.end; }

  uint32_t NextDerive(uint32_t from, uint32_t end) {
    for (uint32_t k = from; k + 1 < end; ++k) {
      if (ts_[k].IsIdent("derive") && ts_[k + 1].IsOpen(token::Delim::Paren) &&
          ListsError(ts_, k + 1)) {
        return k;
      }
    }
    return end;
  }

  // A note for each derive of Error inside a function, a macro or another item's body.
  void NoteSkippedDerives(Range item) {
    if (notes_ == nullptr) return;
    uint32_t head = PastVisibility(ts_, item.begin, item.end);
    uint32_t head_end = head;
    while (head_end < item.end && ts_[head_end].kind != Kind::Open && !ts_[head_end].IsPunct(';') &&
           !ts_[head_end].IsPunct('<') && !ts_[head_end].IsPunct(':') &&
           !ts_[head_end].IsPunct('=')) {
      ++head_end;
    }
    std::string container;  // `fn main`, `macro_rules! errors`, `impl`
    for (uint32_t k = head; k < head_end; ++k) {
      if (!container.empty() && !ts_[k].IsPunct('!')) container += ' ';
      container.append(ts_[k].text.data(), ts_[k].text.size());
    }
    for (uint32_t k = NextDerive(item.begin, item.end); k < item.end;
         k = NextDerive(k + 1, item.end)) {
      uint32_t paren = k + 1;
      notes_->push_back({false,
                         "skipped this derive inside `" + container +
                             "`: the tool expands the items at the top level of the file "
                             "and of its inline modules",
                         ts_[k].span, ts_[paren + ts_[paren].partner].span});
    }
  }

  const TokenStream& ts_;
  const CfgSet& cfg_;
  std::vector<Note>* notes_;
  std::vector<DeriveItem> items_;
};

}  // namespace

std::vector<DeriveItem> FindDeriveItems(const TokenStream& ts, const CfgSet& cfg,
                                        std::vector<Note>* notes) {
  Finder finder(ts, cfg, notes);
  finder.Items(Range{0, static_cast<uint32_t>(ts.size())}, "");
  return finder.Take();
}

}  // namespace torvane::expand
