// The items of a source file that derive `Error`, each as rustc hands it to the derive.
#pragma once

#include <string>  // std::string
#include <vector>  // std::vector

#include "expand/cfg.h"
#include "token/token.h"

namespace torvane::expand {

struct DeriveItem {
  std::string name;  // with the path of the modules it is in: `outer::inner::Name`
  token::TokenStream input;
};

// What the tool says about the file besides the items: an item it cannot expand (an
// error) or a derive it does not look at (a note).
struct Note {
  bool error = false;
  std::string text;
  token::SpanId first = token::kCallSite;
  token::SpanId last = token::kCallSite;
};

// Every struct, enum and union of `ts` whose derive list names `Error`, at the top level
// or in inline modules, in order, configured by `cfg` as rustc configures it: with its
// other attributes, without the derive attribute itself, and with its literals numbered
// within the item, as the bridge numbers them. Items whose presence or parts depend on a
// predicate `cfg` cannot evaluate, and derives inside functions, macros and other
// bodies, go to `notes`.
std::vector<DeriveItem> FindDeriveItems(const token::TokenStream& ts, const CfgSet& cfg = {},
                                        std::vector<Note>* notes = nullptr);

}  // namespace torvane::expand
