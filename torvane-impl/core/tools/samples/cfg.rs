// Items configured as rustc configures them for a build with the tool's --cfg and
// --features values: run without any, with `--features serde --cfg tracing`, and with
// a `rustc --print cfg` listing (cfg.target).
use std::io;

// The display comes from a cfg_attr that holds; a field and a generic parameter under a
// cfg that does not hold are gone, and one that holds stays.
#[derive(Debug, torvane::Error)]
#[cfg_attr(all(), error("read {path}"))]
#[cfg_attr(any(), error("never"))]
pub struct ReadError<#[cfg(any())] T> {
    path: String,
    #[cfg(any())]
    unused: T,
    #[cfg(not(any()))]
    #[cfg_attr(all(), source)]
    source: io::Error,
}

// A variant's display behind cfg_attr, a variant under a feature, a nested cfg_attr.
#[derive(Debug, torvane::Error)]
pub enum AppError {
    #[cfg_attr(not(feature = "serde"), error("io"))]
    #[cfg_attr(feature = "serde", error("io (serde build)"))]
    Io(#[from] io::Error),
    #[cfg(feature = "serde")]
    #[error("json")]
    Json,
    #[cfg_attr(all(), cfg_attr(any(tracing, feature = "serde"), error("traced {0}")))]
    #[cfg_attr(not(any(tracing, feature = "serde")), error("plain {0}"))]
    Traced(u32),
}

// Derives Error only with the feature.
#[cfg_attr(feature = "serde", derive(Debug, torvane::Error))]
#[cfg_attr(feature = "serde", error("with serde"))]
pub struct SerdeOnly;

// Needs what only rustc knows: without --cfg or --target-cfg, not expanded.
#[cfg(unix)]
#[derive(Debug, torvane::Error)]
#[error("unix")]
pub struct UnixError;

#[derive(Debug, torvane::Error)]
#[error("target")]
pub enum TargetError {
    #[cfg(all(feature = "serde", target_os = "linux"))]
    Linux,
    Other,
}

mod inner {
    #[derive(Debug, torvane::Error)]
    #[error("inner")]
    pub struct InnerError;

    #[cfg(tracing)]
    pub mod traced {
        #[derive(Debug, torvane::Error)]
        #[error("traced")]
        pub struct TracedError;
    }
}

fn helper() {
    #[derive(Debug, torvane::Error)]
    #[error("local")]
    struct Local;
}

macro_rules! make_error {
    ($name:ident) => {
        #[derive(Debug, torvane::Error)]
        #[error("made")]
        struct $name;
    };
}
