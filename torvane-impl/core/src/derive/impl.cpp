// The generators: which implementations a struct or an enum gets, each written by the
// emitter of its trait.
#include "derive/impl.h"

#include "derive/emit_display.h"
#include "derive/emit_error.h"
#include "derive/emit_from.h"
#include "derive/generics.h"
#include "derive/prop.h"

namespace torvane::derive {

token::TokenStream ImplStruct(Struct s) {
  SplitGenerics g = SplitForImpl(*s.tree, *s.generics);
  token::Builder out;
  out.Reserve(kTypicalImplTokens);
  StructErrorImpl(s, g, out);
  StructDisplayImpl(s, g, out);
  StructFromImpl(s, g, out);
  return out.Take();
}

token::TokenStream ImplEnum(Enum e) {
  SplitGenerics g = SplitForImpl(*e.tree, *e.generics);
  token::Builder out;
  out.Reserve(kTypicalImplTokens);
  EnumErrorImpl(e, g, out);
  if (HasDisplay(e)) EnumDisplayImpl(e, g, out);
  EnumFromImpls(e, g, out);
  return out.Take();
}

}  // namespace torvane::derive
