use crate::error::Error;

/// Hands a source value to a generated `source` method as an error reference.
///
/// Generated `source` methods call `as_dyn_error` on a field place (`self.source`) or on a
/// reference (`source.as_ref()?`), so method-call auto-dereferencing picks the impl: a
/// sized error type directly, or a boxed `dyn Error` through its `Deref` to one of the
/// trait object impls below. The value comes back as its own type: the call site turns it
/// into the trait object it needs (`Option<&(dyn Error + 'static)>`, or the receiver of
/// `Error::source`), so no function is instantiated per source type to build one, and an
/// error type's `source` is called directly. The trait has no parameter and the impl for
/// sized errors no lifetime bound, which leaves rustc the fewest region constraints to
/// solve per call; the trait object impls cover every object lifetime.
pub trait AsDynError {
    /// The value itself, known to be an error.
    fn as_dyn_error(&self) -> &Self;
}

impl<T: Error> AsDynError for T {
    #[inline]
    fn as_dyn_error(&self) -> &Self {
        self
    }
}

/// The error trait objects a boxed source holds, with and without `Send` and `Sync`.
macro_rules! impl_for_trait_objects {
    ($($object:ty),*) => {$(
        impl<'a> AsDynError for $object {
            #[inline]
            fn as_dyn_error(&self) -> &Self {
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
