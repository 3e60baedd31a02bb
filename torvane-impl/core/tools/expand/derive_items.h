// The items of a source file that derive `Error`, each as rustc hands it to the derive.
#pragma once

#include <string_view>  // std::string_view
#include <vector>       // std::vector

#include "token/token.h"

namespace torvane::expand {

struct DeriveItem {
  std::string_view name;
  token::TokenStream input;
};

// Every top-level struct, enum and union of `ts` whose derive list names `Error`, in
// order: with its other attributes, without the derive attribute itself, and with its
// literals numbered within the item, as the bridge numbers them.
std::vector<DeriveItem> FindDeriveItems(const token::TokenStream& ts);

}  // namespace torvane::expand
