//! `provide` support. Derived `provide` methods are written through `provide_method!`,
//! which this crate always exports: where the compiler has `Error::provide` (the
//! `torvane_provide` cfg of the build script) and the `std` feature is on, it writes the
//! method, elsewhere it expands to nothing. So only this crate, built with the user's
//! compiler and flags, decides whether `provide` exists; the derive always asks for it.

#[cfg(all(torvane_provide, feature = "std"))]
use core::error::{Error, Request};
#[cfg(all(torvane_provide, feature = "std"))]
use std::backtrace::Backtrace;

/// Offers a `provide` request to a source error.
///
/// Generated `provide` methods call it on the source field, so that a boxed
/// `dyn Error` source is reached through auto-dereferencing like any other error.
#[cfg(all(torvane_provide, feature = "std"))]
pub trait TorvaneProvide {
    /// Forwards `request` to [`Error::provide`].
    fn torvane_provide<'a>(&'a self, request: &mut Request<'a>);
}

#[cfg(all(torvane_provide, feature = "std"))]
impl<E: Error + ?Sized> TorvaneProvide for E {
    #[inline]
    fn torvane_provide<'a>(&'a self, request: &mut Request<'a>) {
        self.provide(request);
    }
}

/// Offers a backtrace to a `provide` request.
///
/// Generated `provide` methods call this instead of `Request::provide_ref`, so that the
/// user's crate names no unstable item and needs no feature gate.
#[cfg(all(torvane_provide, feature = "std"))]
#[inline]
pub fn provide_backtrace<'a>(request: &mut Request<'a>, backtrace: &'a Backtrace) {
    request.provide_ref::<Backtrace>(backtrace);
}

/// Writes `fn provide` around a body, in this crate's context, where
/// `error_generic_member_access` is enabled while it is unstable: implementing the method
/// then needs no feature gate in the crate that derives it. The caller passes its own
/// `self` and request name so that the body's uses of them resolve.
#[cfg(all(torvane_provide, feature = "std"))]
#[doc(hidden)]
#[macro_export]
#[cfg_attr(torvane_provide_gated, allow_internal_unstable(error_generic_member_access))]
macro_rules! __torvane_provide_method {
    ($self:ident, $request:ident, $body:block) => {
        fn provide<'_request>(
            &'_request $self,
            $request: &mut ::core::error::Request<'_request>,
        ) $body
    };
}

/// Without `Error::provide` (or without std, which backtraces need) there is no `provide`
/// to implement: the body, which names items of this crate that exist only with it, is
/// dropped unchecked.
#[cfg(not(all(torvane_provide, feature = "std")))]
#[doc(hidden)]
#[macro_export]
macro_rules! __torvane_provide_method {
    ($self:ident, $request:ident, $body:block) => {};
}
