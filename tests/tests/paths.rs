//! Every path the derive writes resolves from the extern prelude, whatever the user's
//! crate has in scope: one set of error types, checked for behaviour, in a module that
//! shadows `std` or `torvane` or has no implicit prelude, in every edition, and in 2015
//! with and without `extern crate torvane;` and with `#![no_std]` + `extern crate std;`.

mod support;

use support::{parallel, Rustc};

/// The error types and their checks, written for every case: each path is absolute
/// (`DERIVE` is the derive's), so that they hold without a prelude.
const ITEMS: &str = r#"
    use ::std::error::Error as StdError;

    #[derive(::std::fmt::Debug, DERIVE)]
    #[error("cannot read {path} ({code:#x})")]
    pub struct ReadError {
        path: ::std::path::PathBuf,
        code: u8,
        #[source]
        source: ::std::io::Error,
    }

    #[derive(::std::fmt::Debug, DERIVE)]
    #[error(transparent)]
    pub struct Wrapped(#[from] ReadError);

    #[derive(::std::fmt::Debug, DERIVE)]
    #[error("unit")]
    pub struct Unit;

    #[derive(::std::fmt::Debug, DERIVE)]
    pub enum AppError<T: ::std::fmt::Debug + ::std::fmt::Display + 'static> {
        #[error("io")]
        Io(#[from] ::std::io::Error, ::std::backtrace::Backtrace),
        #[error(transparent)]
        Read(ReadError),
        #[error("value {0}")]
        Value(T),
        #[error("optional")]
        Optional { source: ::std::option::Option<::std::fmt::Error> },
        #[error("boxed")]
        Boxed(#[source] ::std::boxed::Box<dyn StdError + ::std::marker::Send + ::std::marker::Sync>),
        #[error("at {location}")]
        Located { #[from] source: ::std::fmt::Error, location: &'static ::std::panic::Location<'static> },
    }

    fn io_error() -> ::std::io::Error {
        ::std::io::Error::new(::std::io::ErrorKind::Other, "inner")
    }

    fn describe(e: &dyn StdError) -> (::std::string::String, ::std::option::Option<::std::string::String>) {
        let source = ::std::error::Error::source(e);
        (::std::string::ToString::to_string(e), source.map(|s| ::std::string::ToString::to_string(s)))
    }

    pub fn check() {
        let read = || ReadError { path: ::std::convert::From::from("/etc/x"), code: 10, source: io_error() };
        let inner = ::std::option::Option::Some(::std::string::ToString::to_string("inner"));
        ::std::assert_eq!(describe(&read()), (::std::string::ToString::to_string("cannot read /etc/x (0xa)"), ::std::clone::Clone::clone(&inner)));
        let wrapped: Wrapped = ::std::convert::From::from(read());
        ::std::assert_eq!(describe(&wrapped), (::std::string::ToString::to_string("cannot read /etc/x (0xa)"), ::std::clone::Clone::clone(&inner)));
        ::std::assert_eq!(describe(&Unit).0, "unit");
        let io: AppError<u8> = ::std::convert::From::from(io_error());
        ::std::assert_eq!(describe(&io), (::std::string::ToString::to_string("io"), ::std::clone::Clone::clone(&inner)));
        ::std::assert_eq!(describe(&AppError::<u8>::Read(read())).1, ::std::clone::Clone::clone(&inner));
        ::std::assert_eq!(describe(&AppError::Value(7u8)).0, "value 7");
        ::std::assert_eq!(describe(&AppError::<u8>::Optional { source: ::std::option::Option::None }).1, ::std::option::Option::None);
        let boxed = AppError::<u8>::Boxed(::std::convert::From::from("boxed cause"));
        ::std::assert_eq!(describe(&boxed).1, ::std::option::Option::Some(::std::string::ToString::to_string("boxed cause")));
        let located: AppError<u8> = ::std::convert::From::from(::std::fmt::Error);
        ::std::assert_eq!(::std::primitive::str::get(&describe(&located).0, ..3), ::std::option::Option::Some("at "));
    }
"#;

/// What the module holding the items shadows.
#[derive(Clone, Copy, Debug, PartialEq)]
enum Scope {
    Plain,
    /// `#![no_implicit_prelude]` on the crate.
    NoPreludeCrate,
    /// `#[no_implicit_prelude]` on the module.
    NoPreludeModule,
    /// A `std` module of the user's, as compatibility shims keep, with its own `error`.
    StdShim,
    /// A `torvane` module of the user's that re-exports the derive, which the items use.
    TorvaneFacade,
}

const SCOPES: [Scope; 5] = [
    Scope::Plain,
    Scope::NoPreludeCrate,
    Scope::NoPreludeModule,
    Scope::StdShim,
    Scope::TorvaneFacade,
];

struct Case {
    edition: &'static str,
    /// `extern crate torvane;` at the root (2015).
    extern_torvane: bool,
    /// `#![no_std]` and `extern crate std;` (2015).
    no_std: bool,
    scope: Scope,
}

impl Case {
    fn name(&self) -> String {
        let mut name = format!("e{}_{:?}", self.edition, self.scope).to_lowercase();
        if self.extern_torvane {
            name.push_str("_extern");
        }
        if self.no_std {
            name.push_str("_no_std");
        }
        name
    }

    fn source(&self) -> String {
        let mut root = String::new();
        if self.scope == Scope::NoPreludeCrate {
            root.push_str("#![no_implicit_prelude]\n");
        }
        if self.no_std {
            root.push_str("#![no_std]\nextern crate std;\n");
        }
        if self.extern_torvane {
            root.push_str("extern crate torvane;\n");
        }
        let (attribute, shadow) = match self.scope {
            Scope::NoPreludeModule => ("#[no_implicit_prelude]", ""),
            Scope::StdShim => ("", "mod std { pub mod error { pub trait Error {} } }"),
            Scope::TorvaneFacade => ("", "mod torvane { pub use ::torvane::Error; }"),
            _ => ("", ""),
        };
        // A 2015 crate names an extern crate that it does not declare by a relative path.
        let relative =
            self.scope == Scope::TorvaneFacade || (self.edition == "2015" && !self.extern_torvane);
        let derive = if relative { "torvane::Error" } else { "::torvane::Error" };
        format!(
            "{root}{attribute}\nmod app {{\n{shadow}\n{}\n}}\nfn main() {{ app::check(); }}\n",
            ITEMS.replace("DERIVE", derive)
        )
    }
}

fn cases() -> Vec<Case> {
    let mut cases = Vec::new();
    for edition in ["2018", "2021", "2024"] {
        for scope in SCOPES {
            cases.push(Case { edition, extern_torvane: false, no_std: false, scope });
        }
    }
    for extern_torvane in [false, true] {
        for no_std in [false, true] {
            for scope in SCOPES {
                // Without `extern crate`, a 2015 crate reaches torvane through the extern
                // prelude alone, which `no_implicit_prelude` takes away, and its facade
                // could not name it.
                let unreachable = matches!(
                    scope,
                    Scope::NoPreludeCrate | Scope::NoPreludeModule | Scope::TorvaneFacade
                );
                if !extern_torvane && unreachable {
                    continue;
                }
                cases.push(Case { edition: "2015", extern_torvane, no_std, scope });
            }
        }
    }
    cases
}

#[test]
fn paths_resolve_in_every_scope_and_edition() {
    let rustc = Rustc::locate("paths");
    let cases = cases();
    let failures: Vec<String> = parallel(&cases, |case| {
        let name = case.name();
        let edition = format!("--edition={}", case.edition);
        let output =
            rustc.compile(&name, &case.source(), &[&edition, "-D", "warnings", "-A", "dead_code"]);
        if !output.status.success() {
            return Some(format!(
                "{name}: does not compile:\n{}",
                String::from_utf8_lossy(&output.stderr)
            ));
        }
        let run = std::process::Command::new(rustc.out.join(&name)).output().expect("run the case");
        if !run.status.success() {
            return Some(format!("{name}: fails:\n{}", String::from_utf8_lossy(&run.stderr)));
        }
        None
    })
    .into_iter()
    .flatten()
    .collect();
    assert!(
        failures.is_empty(),
        "{} of {} cases failed:\n\n{}",
        failures.len(),
        cases.len(),
        failures.join("\n\n")
    );
}
