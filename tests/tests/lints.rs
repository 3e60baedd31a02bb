//! Crates that forbid lints can derive: the generated code allows no lint (names of
//! deprecated items resolve where rustc does not report their use), so neither
//! `forbid` nor `-D warnings` meets an allowance or a warning. Each case is a user crate
//! compiled by rustc (or clippy-driver) that must build without a single diagnostic.

mod support;

use support::{parallel, Rustc};

/// Derives of every shape: unread fields, positional fields, sources, `#[from]` with a
/// backtrace, optional and boxed sources, transparent, generic, an empty enum, arguments.
const ITEMS: &str = r#"
use std::backtrace::Backtrace;
use std::error::Error as StdError;
use std::fmt::{Debug, Display};
use std::io;

#[derive(Debug, torvane::Error)]
#[error("named {code}")]
pub struct Named {
    code: u8,
    unread: u16,
    #[source]
    cause: io::Error,
}

#[derive(Debug, torvane::Error)]
#[error("tuple {0}")]
pub struct Tuple(u8, u16, #[source] io::Error);

#[derive(Debug, torvane::Error)]
#[error("from {}", .source)]
pub struct WithBacktrace {
    #[from]
    source: io::Error,
    backtrace: Backtrace,
}

#[derive(Debug, torvane::Error)]
#[error(transparent)]
pub struct Transparent(#[from] Named);

#[derive(Debug, torvane::Error)]
pub enum Enum<T: Debug + Display + 'static> {
    #[error("io")]
    Io(#[from] io::Error),
    #[error("value {value}")]
    Value { value: T, unread: u8 },
    #[error("optional")]
    Optional { source: Option<std::fmt::Error>, trace: Backtrace },
    #[error("boxed {0}")]
    Boxed(#[source] Box<dyn StdError + Send + Sync>),
    #[error(transparent)]
    Forward(Tuple),
}

#[derive(Debug, torvane::Error)]
pub enum Empty {}

/// Fields the arguments read bare or through a method, and one that an argument of the
/// same name hides.
#[derive(Debug, torvane::Error)]
#[error("{code} {} {}", limit, .name.len(), code = 7)]
pub struct Arguments {
    code: u8,
    limit: u32,
    name: String,
}

/// Private types whose fields the derived code alone reads: a source that the display
/// leaves unbound counts as read through `source`, the other fields through `fmt`. The
/// variants without a source share one `_` arm in `source`.
#[derive(Debug, torvane::Error)]
enum Private {
    #[error("io")]
    Io(#[source] io::Error),
    #[error("code")]
    Code(u8),
    #[error("unit")]
    Unit,
    #[error("named")]
    Named { code: u8, #[source] cause: io::Error },
}

#[derive(Debug, torvane::Error)]
#[error("tuple")]
struct PrivateTuple(#[source] io::Error, u8);

pub fn private(cause: fn() -> io::Error) -> [Box<dyn StdError>; 5] {
    [
        Box::new(Private::Io(cause())),
        Box::new(Private::Code(1)),
        Box::new(Private::Unit),
        Box::new(Private::Named { code: 2, cause: cause() }),
        Box::new(PrivateTuple(cause(), 3)),
    ]
}
"#;

/// Deprecated items, fields and variants, which the generated code names without an
/// allowance (`forbid(deprecated)` rejects one, and under `forbid(warnings)` rustc warns of
/// any `allow` of a lint that `warnings` covers), also from a macro's expansion.
const DEPRECATED: &str = r#"
#[deprecated]
#[derive(Debug, torvane::Error)]
#[error("old")]
pub struct Old {
    #[from]
    source: io::Error,
    backtrace: Backtrace,
}

#[derive(Debug, torvane::Error)]
#[error("old field {code}")]
pub struct OldField {
    #[deprecated]
    code: u8,
    #[deprecated]
    unread: u8,
}

#[derive(Debug, torvane::Error)]
pub enum OldParts {
    #[deprecated]
    #[error("variant")]
    Variant,
    #[error("field {0}")]
    Field(#[deprecated] u8),
    #[deprecated]
    #[error("from {0} at {1}")]
    From(#[deprecated] #[from] std::fmt::Error, #[deprecated] &'static std::panic::Location<'static>),
}

macro_rules! old_error {
    ($name:ident, $field:ident) => {
        #[deprecated]
        #[derive(Debug, torvane::Error)]
        #[error("{} {}", $field, .$field + 1)]
        pub struct $name {
            #[deprecated]
            $field: u8,
        }
    };
}
old_error!(FromMacro, code);
"#;

/// Names that only edition 2015 leaves free, in a deprecated item, whose names the
/// generated code writes with another edition's hygiene.
const EDITION_2015: &str = r#"
#[deprecated]
#[derive(Debug, torvane::Error)]
#[error("{async} {}", try)]
pub struct Reserved {
    async: u8,
    try: u8,
    #[source]
    source: Box<dyn StdError + Send + Sync>,
}
"#;

/// The std items that generated code names, imported, so that a qualified path to one
/// of them would be an unnecessary qualification.
const IMPORTS: &str = r#"
use std::convert::From;
use std::error::Error;
use std::fmt::{Formatter, Result};
use std::option::Option::{self, None, Some};

pub fn uses(error: &dyn Error, _: &dyn Display, _: fn(&mut Formatter) -> Result) -> Option<u8> {
    let _: Option<u8> = From::from(error.source().map(|_| 1));
    if error.source().is_some() { Some(1) } else { None }
}
"#;

struct Case {
    name: &'static str,
    /// Attributes at the top of the crate.
    root: &'static str,
    deprecated: bool,
    imports: bool,
    clippy: bool,
    edition: &'static str,
}

const CASES: &[Case] = &[
    Case { name: "forbid_unused_qualifications", root: "#![forbid(unused_qualifications)]", deprecated: false, imports: true, clippy: false, edition: "2021" },
    Case { name: "forbid_unused_variables", root: "#![forbid(unused_variables)]", deprecated: true, imports: false, clippy: false, edition: "2021" },
    Case { name: "forbid_deprecated", root: "#![forbid(deprecated)]", deprecated: true, imports: false, clippy: false, edition: "2021" },
    Case { name: "forbid_warnings", root: "#![forbid(warnings)]", deprecated: true, imports: true, clippy: false, edition: "2021" },
    Case { name: "deny_unused_qualifications", root: "#![deny(unused_qualifications)]", deprecated: true, imports: true, clippy: false, edition: "2021" },
    Case { name: "clippy_pedantic_nursery", root: "#![deny(clippy::pedantic, clippy::nursery, warnings)]\n#![allow(clippy::missing_errors_doc)]", deprecated: true, imports: false, clippy: true, edition: "2021" },
    Case { name: "deny_warnings_2015", root: "#![deny(warnings)]", deprecated: true, imports: false, clippy: false, edition: "2015" },
];

impl Case {
    fn source(&self) -> String {
        let mut source = format!("{}\n{ITEMS}", self.root);
        if self.deprecated {
            source.push_str(DEPRECATED);
        }
        if self.imports {
            source.push_str(IMPORTS);
        }
        if self.edition == "2015" {
            source.push_str(EDITION_2015);
        }
        source
    }
}

#[test]
fn crates_that_forbid_lints_derive_without_a_diagnostic() {
    let rustc = Rustc::locate("lints");
    let clippy = rustc.clippy_driver();
    let cases: Vec<&Case> = CASES.iter().filter(|case| !case.clippy || clippy.is_some()).collect();
    let failures: Vec<String> = parallel(&cases, |case| {
        let compiler = if case.clippy { clippy.as_ref().unwrap() } else { &rustc };
        let edition = format!("--edition={}", case.edition);
        let output = compiler.compile(
            case.name,
            &case.source(),
            &[&edition, "--crate-type=lib", "--emit=metadata"],
        );
        let stderr = String::from_utf8_lossy(&output.stderr);
        (!output.status.success() || !stderr.is_empty())
            .then(|| format!("{}:\n{stderr}", case.name))
    })
    .into_iter()
    .flatten()
    .collect();
    assert!(
        failures.is_empty(),
        "diagnostics in {} case(s):\n\n{}",
        failures.len(),
        failures.join("\n\n")
    );
}
