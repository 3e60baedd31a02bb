// The generators: which implementations a struct or an enum gets, each written by the
// emitter of its trait.
#include "derive/impl.h"

#include "derive/emit_display.h"
#include "derive/emit_error.h"
#include "derive/emit_from.h"
#include "derive/generics.h"
#include "derive/prop.h"

namespace torvane::derive {

token::TokenStream impl_struct(Struct s) {
  SplitGenerics g = split_for_impl(*s.tree, *s.generics);
  token::Builder out;
  out.Reserve(kTypicalImplTokens);
  struct_error_impl(s, g, out);
  struct_display_impl(s, g, out);
  struct_from_impl(s, g, out);
  return out.Take();
}

token::TokenStream impl_enum(Enum e) {
  SplitGenerics g = split_for_impl(*e.tree, *e.generics);
  token::Builder out;
  out.Reserve(kTypicalImplTokens);
  enum_error_impl(e, g, out);
  if (has_display(e)) enum_display_impl(e, g, out);
  enum_from_impls(e, g, out);
  return out.Take();
}

}  // namespace torvane::derive
