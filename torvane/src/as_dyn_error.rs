use std::error::Error;

/// Views a source value as an error trait object.
///
/// Generated `source` methods call `as_dyn_error` on a field place (`self.source`) or on a
/// reference (`source.as_ref()?`), so method-call auto-dereferencing picks the impl: a
/// sized error type directly, or a boxed `dyn Error` through its `Deref` to one of the
/// trait object impls below. The lifetime parameter lets the caller ask for the
/// `'static` object that `Error::source` returns.
pub trait AsDynError<'a> {
    /// The value as `&dyn Error`.
    fn as_dyn_error(&self) -> &(dyn Error + 'a);
}

impl<'a, T: Error + 'a> AsDynError<'a> for T {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

/// The error trait objects a boxed source holds, with and without `Send` and `Sync`.
macro_rules! impl_for_trait_objects {
    ($($object:ty),*) => {$(
        impl<'a> AsDynError<'a> for $object {
            #[inline]
            fn as_dyn_error(&self) -> &(dyn Error + 'a) {
                self
            }
        }
    )*};
}

impl_for_trait_objects!(
    dyn Error + 'a,
    dyn Error + Send + 'a,
    dyn Error + Send + Sync + 'a,
    dyn Error + Sync + 'a
);
