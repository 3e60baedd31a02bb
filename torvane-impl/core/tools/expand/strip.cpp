/*
 * Rewrites the tokens of an item so that what its cfg predicates rule out is gone, with a third
 * outcome for predicates that cannot be evaluated. ConfigureAttributes treats the attributes in
 * front of an item and ConfigureItem the item after them; both drive a Configurer, which copies
 * ranges of the input through a Writer. Attributes are written while their predicates are still
 * being gathered in a Verdict, and a list part that turns out not to stay is cut off again. For an
 * undecided result the first such predicate is reported.
 */
#include "expand/strip.h"

#include <vector>  // std::vector

namespace torvane::expand {
namespace {

using token::Delim;
using token::Range;
using token::Token;
using token::TokenStream;

// Of these, List treats just Variant differently, since a variant has fields of its own to
// configure; a Field and a Param are copied alike.
enum class Part { Field, Variant, Param };

// Whether the `>` at `k` ends `->` or `=>`. Such a `>` closes no angle bracket: in `<F: Fn() ->
// u8>` the first `>` must not end the list.
bool IsArrowEnd(const TokenStream& ts, uint32_t k) {
  return k > 0 && ts[k - 1].IsJoint() && (ts[k - 1].IsPunct('-') || ts[k - 1].IsPunct('='));
}

// The index of the `>` that closes the `<` at `open`, or `end`.
uint32_t ClosingAngle(const TokenStream& ts, uint32_t open, uint32_t end) {
  int depth = 0;
  for (uint32_t k = open; k < end; k = token::Next(ts, k)) {
    if (ts[k].IsPunct('<')) ++depth;
    if (ts[k].IsPunct('>') && !IsArrowEnd(ts, k) && --depth == 0) return k;
  }
  return end;
}

// The first `{` group from `from` on that is not inside `<...>`, or `end`.
uint32_t BodyBrace(const TokenStream& ts, uint32_t from, uint32_t end) {
  // The depth keeps a const argument such as the braces in `where A<{ N }>: B` from being taken
  // for the body.
  int depth = 0;
  for (uint32_t k = from; k < end; k = token::Next(ts, k)) {
    if (ts[k].IsPunct('<')) ++depth;
    if (ts[k].IsPunct('>') && !IsArrowEnd(ts, k) && depth > 0) --depth;
    if (ts[k].IsOpen(Delim::Brace) && depth == 0) return k;
  }
  return end;
}

// The parts of a list, split at the commas outside `<...>`: (part, index past its comma).
std::vector<Range> ListParts(const TokenStream& ts, Range inside) {
  // Angle brackets are not token groups, so their commas must be told apart by depth: `a: Map<K,
  // V>, b: u8` splits after the second comma, into {0, 9} and {9, 12}. Each part owns its comma,
  // so removing a part leaves no stray one, and a trailing comma adds no empty part.
  std::vector<Range> parts;
  int depth = 0;
  uint32_t begin = inside.begin;
  for (uint32_t k = inside.begin; k < inside.end; k = token::Next(ts, k)) {
    if (ts[k].IsPunct('<')) ++depth;
    if (ts[k].IsPunct('>') && !IsArrowEnd(ts, k) && depth > 0) --depth;
    if (ts[k].IsPunct(',') && depth == 0) {
      parts.push_back({begin, k + 1});
      begin = k + 1;
    }
  }
  if (begin < inside.end) parts.push_back({begin, inside.end});
  return parts;
}

// Writes tokens to a stream, groups whose contents change included.
class Writer {
 public:
  explicit Writer(TokenStream* out) : out_(out) {}
  // Partners are offsets, not indices, so groups copied whole stay valid wherever they land.
  void Copy(const TokenStream& ts, Range r) {
    if (!r.empty()) out_->insert(out_->end(), ts.begin() + r.begin, ts.begin() + r.end);
  }
  void Open(const Token& open) {
    opens_.push_back(Size());
    out_->push_back(open);
  }
  // Pairs with the latest Open and sets both partners anew, as the contents may have shrunk: a
  // group of five tokens that loses two goes from partner 6 to 4.
  void Close(const Token& close) {
    uint32_t open = opens_.back();
    opens_.pop_back();
    out_->push_back(close);
    (*out_)[open].partner = out_->back().partner = Size() - 1 - open;
  }
  uint32_t Size() const { return static_cast<uint32_t>(out_->size()); }
  // Only for a size taken since the innermost open group began, or `opens_` would point past the
  // end.
  void Truncate(uint32_t size) { out_->resize(size); }

 private:
  TokenStream* out_;
  std::vector<uint32_t> opens_;
};

// What the cfg attributes of one item or part say about it.
struct Verdict {
  Truth present = Truth::True;
  bool attribute_undecided = false;  // a cfg_attr whose predicate could not be evaluated
  Undecided first;

  void Undecide(Evaluation e, bool presence) {
    if (presence) {
      // A `cfg` known to be false settles the matter, whatever an undecided one would say.
      present = present == Truth::False ? Truth::False : Truth::Unknown;
    } else {
      attribute_undecided = true;
    }
    if (first.why.empty()) first = {e.unknown, std::move(e.why)};
  }
  // Whether it stays, as far as the predicates decide: Unknown when one that could not
  // be evaluated decides it or its attributes.
  Truth Outcome() const {
    // An item that goes anyway needs no decision about its attributes, so False is tested before
    // the undecided cases.
    if (present == Truth::False) return Truth::False;
    return present == Truth::Unknown || attribute_undecided ? Truth::Unknown : Truth::True;
  }
};

class Configurer {
 public:
  Configurer(const CfgSet& cfg, const TokenStream& ts, TokenStream* out)
      : cfg_(cfg), ts_(ts), w_(out) {}

  // Writes the configured outer attributes that start at `at`; returns the index past
  // them. `keep_cfg`: a `cfg` that holds stays.
  uint32_t Attributes(uint32_t at, bool keep_cfg, Verdict* verdict) {
    while (at + 1 < ts_.size() && ts_[at].IsPunct('#') && ts_[at + 1].IsOpen(Delim::Bracket)) {
      uint32_t bracket = at + 1;
      Attribute(at, Range{bracket + 1, bracket + ts_[bracket].partner}, keep_cfg, verdict);
      at = token::Next(ts_, bracket);
    }
    return at;
  }

  // Expects the attributes to be behind it already. For `pub(crate) struct S<T>` the keyword is at
  // offset 4, so `j` is 6, at the `<`. On false the output already holds a partial item.
  bool Item(Range item) {
    uint32_t i = item.begin;
    if (ts_[i].IsIdent("pub")) {
      ++i;
      if (ts_[i].IsOpen(Delim::Paren)) i = token::Next(ts_, i);
    }
    bool is_enum = ts_[i].IsIdent("enum");
    bool is_struct = ts_[i].IsIdent("struct");
    uint32_t j = i + 2;  // past the keyword and the name
    w_.Copy(ts_, Range{item.begin, j});
    if (j < item.end && ts_[j].IsPunct('<')) {
      uint32_t close = ClosingAngle(ts_, j, item.end);
      w_.Copy(ts_, Range{j, j + 1});
      List(Range{j + 1, close}, Part::Param);
      j = close < item.end ? close + 1 : close;
      w_.Copy(ts_, Range{close, j});
    }
    // A tuple struct has its fields right here and any `where` clause after them, copied with the
    // rest below; otherwise the clause comes before the brace. A unit struct has no body, and
    // `body` is then item.end.
    uint32_t body =
        is_struct && j < item.end && ts_[j].IsOpen(Delim::Paren) ? j : BodyBrace(ts_, j, item.end);
    w_.Copy(ts_, Range{j, body});
    if (body < item.end) {
      Group(body, is_enum ? Part::Variant : Part::Field);
      body = token::Next(ts_, body);
    }
    w_.Copy(ts_, Range{body, item.end});
    return !failed_;
  }

  Undecided& undecided() { return undecided_; }

 private:
  // `content` is what stands between the brackets, or one attribute listed in a `cfg_attr`. `hash`
  // stays that of the source attribute, whose `#` and brackets are reused for everything written.
  void Attribute(uint32_t hash, Range content, bool keep_cfg, Verdict* verdict) {
    uint32_t c = content.begin;
    bool call = content.size() >= 2 && ts_[c + 1].IsOpen(Delim::Paren) &&
                token::Next(ts_, c + 1) == content.end;
    Range inside{c + 2, content.end - 1};
    if (call && ts_[c].IsIdent("cfg_attr")) {
      std::vector<Range> parts = CommaParts(ts_, inside);
      Evaluation e = Evaluate(cfg_, ts_, parts.empty() ? inside : parts[0]);
      // Taken out first because `e` may be moved from on the next line.
      Truth holds = e.truth;
      if (holds == Truth::Unknown) verdict->Undecide(std::move(e), false);
      if (holds != Truth::True) return;
      // Each listed attribute is treated as if written by itself: with `a` true, `#[cfg_attr(a, b,
      // c)]` gives `#[b]` and `#[c]`, and a nested `cfg` or `cfg_attr` is evaluated in turn.
      for (size_t k = 1; k < parts.size(); ++k) Attribute(hash, parts[k], keep_cfg, verdict);
      return;
    }
    if (call && ts_[c].IsIdent("cfg")) {
      Evaluation e = Evaluate(cfg_, ts_, inside);
      Truth holds = e.truth;
      if (holds == Truth::False) verdict->present = Truth::False;
      if (holds == Truth::Unknown) verdict->Undecide(std::move(e), true);
      if (holds != Truth::True || !keep_cfg) return;
    }
    uint32_t bracket = hash + 1;
    w_.Copy(ts_, Range{hash, bracket});
    w_.Open(ts_[bracket]);
    w_.Copy(ts_, content);
    w_.Close(ts_[bracket + ts_[bracket].partner]);
  }

  // The group at `open`, a list of parts.
  void Group(uint32_t open, Part part) {
    w_.Open(ts_[open]);
    List(Range{open + 1, open + ts_[open].partner}, part);
    w_.Close(ts_[open + ts_[open].partner]);
  }

  void List(Range inside, Part part) {
    for (Range p : ListParts(ts_, inside)) {
      // Taken before the attributes are written, so that truncating to it removes them too.
      uint32_t mark = w_.Size();
      Verdict verdict;
      uint32_t rest = Attributes(p.begin, true, &verdict);
      Truth outcome = verdict.Outcome();
      if (outcome != Truth::True) w_.Truncate(mark);
      // Later parts are still processed, but the first undecided predicate is the one kept.
      if (outcome == Truth::Unknown && !failed_) {
        failed_ = true;
        undecided_ = std::move(verdict.first);
      }
      if (outcome != Truth::True) continue;
      if (part == Part::Variant) {
        Variant(Range{rest, p.end});
      } else {
        w_.Copy(ts_, Range{rest, p.end});
      }
    }
  }

  // A variant after its attributes: its fields, if any, configured.
  void Variant(Range r) {
    for (uint32_t k = r.begin; k < r.end; k = token::Next(ts_, k)) {
      if (ts_[k].IsOpen(Delim::Paren) || ts_[k].IsOpen(Delim::Brace)) {
        w_.Copy(ts_, Range{r.begin, k});
        Group(k, Part::Field);
        w_.Copy(ts_, Range{token::Next(ts_, k), r.end});
        return;
      }
      // Stops here so that a value such as the `(1 + 2)` in `A = (1 + 2)` is not configured as a
      // list of fields.
      if (ts_[k].IsPunct('=')) break;  // a discriminant
    }
    w_.Copy(ts_, r);
  }

  const CfgSet& cfg_;
  const TokenStream& ts_;
  Writer w_;
  bool failed_ = false;
  Undecided undecided_;
};

}  // namespace

// `tokens` may hold attributes even when the item goes, so `present` has to be checked first;
// `end` is right in either case.
Attributes ConfigureAttributes(const CfgSet& cfg, const TokenStream& ts, uint32_t at) {
  Attributes attrs;
  Verdict verdict;
  Configurer c(cfg, ts, &attrs.tokens);
  attrs.end = c.Attributes(at, false, &verdict);
  attrs.present = verdict.Outcome();
  if (attrs.present == Truth::Unknown) attrs.undecided = std::move(verdict.first);
  return attrs;
}

// `undecided` is written only on failure, and `out` is not rolled back then.
bool ConfigureItem(const CfgSet& cfg, const TokenStream& ts, Range item, TokenStream* out,
                   Undecided* undecided) {
  Configurer c(cfg, ts, out);
  if (c.Item(item)) return true;
  *undecided = std::move(c.undecided());
  return false;
}

}  // namespace torvane::expand
