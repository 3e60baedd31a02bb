// The readable layout of token sequences: the spacing and line rules on source text
// whose tokens are lexed and laid out again, and the span marks.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "layout/layout.h"

namespace torvane::testing {
namespace {

std::string LayOut(std::string_view source) {
  Item item(source);
  EXPECT_FALSE(item.lexed.error) << source;
  return layout::LayoutItems(item.tokens);
}

TEST(Layout, SpacingAndLines) {
  static const TextCase kCases[] = {
      {"impl std :: error :: Error for E {}", "impl std::error::Error for E {}\n"},
      {"impl < T > X for Y < T > where T : Z , { }", "impl<T> X for Y<T> where T: Z, {}\n"},
      {"impl<T> ::core::fmt::Display for Y<T> {}", "impl<T> ::core::fmt::Display for Y<T> {}\n"},
      {"impl<'a> X for Y<'a> where for<'w> Y<'a>: D {}",
       "impl<'a> X for Y<'a> where for<'w> Y<'a>: D {}\n"},
      {"impl X { fn f ( & self , a : & mut T ) -> Option < & ( dyn E + 'static ) > { g ( a ) } }",
       "impl X {\n    fn f(&self, a: &mut T) -> Option<&(dyn E + 'static)> {\n        g(a)\n"
       "    }\n}\n"},
      {"# [allow (x)] # [automatically_derived] impl X {}",
       "#[allow(x)]\n#[automatically_derived]\nimpl X {}\n"},
      {"fn f() { # [allow (x)] let Self { a , b } = self ; :: core :: write ! (f , \"{a}\" , a = a . "
       "as_display ()) }",
       "fn f() {\n    #[allow(x)]\n    let Self { a, b } = self;\n"
       "    ::core::write!(f, \"{a}\", a = a.as_display())\n}\n"},
      {"fn f() { match self { E :: A { x , .. } => Some (x) , E :: B (_0) => { g () ; } E :: C {} "
       "=> None , } }",
       "fn f() {\n    match self {\n        E::A { x, .. } => Some(x),\n        E::B(_0) => {\n"
       "            g();\n        }\n        E::C {} => None,\n    }\n}\n"},
      {"fn f() { if let Some (x) = & self . a { x . g (request) ; } else { h () } }",
       "fn f() {\n    if let Some(x) = &self.a {\n        x.g(request);\n    } else {\n"
       "        h()\n    }\n}\n"},
      {"fn f() -> R { Self { a : ! b , c : * d , e : - 1 , g : x ? , h : [0 ; 4] , i : v [0] } }",
       "fn f() -> R {\n    Self { a: !b, c: *d, e: -1, g: x?, h: [0; 4], i: v[0] }\n}\n"},
      {"impl X { m ! { a , b , { use t as _ ; c . d (e) ; } } }",
       "impl X {\n    m! { a, b, {\n        use t as _;\n        c.d(e);\n    } }\n}\n"},
      {":: core :: compile_error ! { \"x\" } :: core :: compile_error ! { \"y\" }",
       "::core::compile_error! { \"x\" }\n\n::core::compile_error! { \"y\" }\n"},
      {"fn f() { match * self {} }", "fn f() {\n    match *self {}\n}\n"},
      {"fn f() { <T as X>::y(a && b, &&c, r#type) }",
       "fn f() {\n    <T as X>::y(a && b, &&c, r#type)\n}\n"},
      {"struct S<$(T)>(Vec<$(T)>);", "struct S<T>(Vec<T>);\n"},
  };
  for (const TextCase& c : kCases) EXPECT_EQ(LayOut(c.input), c.expected) << c.input;
}

// Runs of tokens carrying input spans: one span repeated, or consecutive input tokens
// copied in order; a token with another span, or the call site, ends the run.
TEST(Layout, MarksSpanRuns) {
  Item item("a b c d e f (g h) i");
  token::TokenStream& ts = item.tokens;
  // a: call site; b c: copies in order; d: b's span; e f: the same span twice;
  // (g h) i: a copied group and the token after it.
  ts[0].span = token::kCallSite;
  ts[3].span = ts[1].span;
  ts[5].span = ts[4].span;
  EXPECT_EQ(layout::LayoutItems(ts, SourceRanges(item.lexed)),
            "a «b c»@1:3-1:6 «d»@1:3-1:4 «e f»@1:9-1:10«(g h) i»@1:13-1:20\n");
}

}  // namespace
}  // namespace torvane::testing
