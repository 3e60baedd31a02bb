#!/usr/bin/env python3
"""Compares the lexer with rustc: for each source, the tokens, spacing and spans a proc
macro receives from rustc against `torvane-expand --tokens`.

    tools/lex_vs_rustc.py BUILD_DIR/torvane-expand [FILE.rs ...]

Without files it checks the built-in cases below. Needs rustc (1.88 or later, for span
lines and columns); sources must be valid tokens with balanced delimiters.
"""
import os
import re
import subprocess
import sys
import tempfile

# A proc macro that writes what it is given in the form of `torvane-expand --tokens`.
DUMP_RS = r'''
extern crate proc_macro;
use proc_macro::{Delimiter, Spacing, Span, TokenStream, TokenTree};
use std::io::Write;

fn at(s: Span) -> String {
    format!("{}:{}-{}:{}", s.line(), s.column(), s.end().line(), s.end().column())
}

fn walk(ts: TokenStream, words: &mut Vec<String>, spans: &mut Vec<String>) {
    for tt in ts {
        let span = at(tt.span());
        match tt {
            TokenTree::Ident(i) => { words.push(i.to_string()); spans.push(span); }
            TokenTree::Punct(p) => {
                let joint = if p.spacing() == Spacing::Joint { "~" } else { "" };
                words.push(format!("{}{}", p.as_char(), joint));
                spans.push(span);
            }
            TokenTree::Literal(l) => { words.push(format!("L:{}", l)); spans.push(span); }
            TokenTree::Group(g) => {
                let (o, c) = match g.delimiter() {
                    Delimiter::Parenthesis => ("(", ")"), Delimiter::Bracket => ("[", "]"),
                    Delimiter::Brace => ("{", "}"), Delimiter::None => ("<", ">"),
                };
                words.push(o.to_string());
                spans.push(format!("{} {} {}", span, at(g.span_open()), at(g.span_close())));
                walk(g.stream(), words, spans);
                words.push(c.to_string());
                spans.push(String::new());
            }
        }
    }
}

#[proc_macro]
pub fn dump(input: TokenStream) -> TokenStream {
    let (mut words, mut spans) = (Vec::new(), Vec::new());
    walk(input, &mut words, &mut spans);
    let mut f = std::fs::File::create(std::env::var("DUMP_OUT").unwrap()).unwrap();
    writeln!(f, "{}\n{}", words.join(" "), spans.join(" | ")).unwrap();
    TokenStream::new()
}
'''

CASES = [
    "a::b", "a : : b", "x+=1", "a+// c\n-b", "a+/* c */-b", "a+/b", "#![x] # [c]", "$x",
    "=>..= === <<= ...", "&'a T", "<'a,'b>", "'static 'r#a", "'a' '\\'' 'a'x 'b",
    "r#type r#true _ __x", "\u00e9_x \u00f1 \u00ba\u00aa a\u00b7b", "a\u2028b \u0085 c \u200e d",
    "1..2 1.foo 1._x 0.1.2 x.0.1 (1.) 1.e5 .5 1 .5 1.0e5.3 2.f32",
    "0x1f32 1f32 1e5 1E5f64 0b1_0 0o7 1_000u8 2.5e-3 1_e5 1e_5 0.5foo 00_1 0X1",
    "'\\u{1F600}' '\U0001F980' '\u00e9' '\\x41' '/' b'\\xff' b'\\''",
    "\"\\n\\r\\t\\\\\\0\\'\\\"\" \"\\x7f\\u{10FFFF}\\u{1_F6_00}\" \"a\\\n   b\" \"a\r\nb\"",
    "\"a\"suffix br##\"x\"#\"##  r#\"a\"## b c\"\\xff\" cr\"y\" b\"a\"",
    "a /* x /* y */ z */ b", "/**/ /***/ //// x\n////\na",
    "/// doc\nstruct S;", "//! inner\n", "/** a\n * b */", "/*! x */ /*!*/", "///\r\n",
    "/// a\r\n/** b\r\n */", "+///d\n", "-/*!d*/",
    "/// \"q\" \\ 'x'\t\x01\x7f \u00e9 \U0001F980\n",
    "/// e\u0301 \u00a0 \u200b \u00ad \ue000 \u0378 \ufe0f \u200d \U0001f3fb \U000e0061\n",
    "x\n\t  y\n  \u00e9 z \"a\nbc\" d (a\n b)",
    "pub struct S<'a, T: ?Sized + 'a> where T: Clone { x: &'a T }",
    "#[error(\"{0}\")] fn f()->Result<(),()>{} r#match::<T>",
]


def shift_lines(spans, by):
    return re.sub(r"(\d+):(\d+)", lambda m: f"{int(m.group(1)) + by}:{m.group(2)}", spans)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    expand = os.path.abspath(sys.argv[1])
    sources = [open(p, encoding="utf-8", newline="").read() for p in sys.argv[2:]] or CASES
    with tempfile.TemporaryDirectory() as tmp:
        lib = os.path.join(tmp, "libdump.so")
        with open(os.path.join(tmp, "dump.rs"), "w") as f:
            f.write(DUMP_RS)
        subprocess.run(["rustc", "--edition", "2021", "--crate-type", "proc-macro", "-o", lib,
                        os.path.join(tmp, "dump.rs")], check=True)
        failures = 0
        for src in sources:
            case, user, out = (os.path.join(tmp, n) for n in ("case.rs", "user.rs", "out.txt"))
            with open(case, "w", encoding="utf-8", newline="") as f:
                f.write(src)
            with open(user, "w", encoding="utf-8", newline="") as f:
                f.write("dump::dump!{\n" + src + "\n}\nfn main() {}\n")
            r = subprocess.run(["rustc", "--edition", "2021", "--extern", f"dump={lib}",
                                "--emit=metadata", "-o", os.path.join(tmp, "user.rmeta"), user],
                               env=dict(os.environ, DUMP_OUT=out), capture_output=True, text=True)
            if r.returncode != 0:
                print(f"rustc rejects {src!r}:\n{r.stderr}")
                failures += 1
                continue
            words, spans = open(out, encoding="utf-8").read().split("\n")[:2]
            theirs = [words, shift_lines(spans, -1)]
            mine = subprocess.run([expand, case, "--tokens"], capture_output=True,
                                  text=True).stdout.split("\n")[:2]
            if mine != theirs:
                failures += 1
                print(f"differs: {src!r}")
                for name, a, b in zip(("tokens", "spans"), theirs, mine):
                    if a != b:
                        print(f"  rustc {name}: {a}\n  ours  {name}: {b}")
        print(f"{len(sources) - failures} of {len(sources)} agree")
        sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
