// The runtime crate's probe, so that nightly-only test files switch on exactly when the
// runtime supports `provide`.
include!("../torvane/build.rs");
