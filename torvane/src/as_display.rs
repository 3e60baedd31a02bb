use core::fmt::Display;
#[cfg(feature = "std")]
use std::path::{self, Path, PathBuf};

/// Gives a field something to format with `{}`.
///
/// Generated `fmt` bodies call `as_display` on a field binding, which is a `&Field`, so
/// auto-referencing reaches the impl for `&Field` when the field implements `Display`
/// (the result is the binding itself, which formats as the field does, also with
/// `{:?}`), and auto-dereferencing reaches the impls for `Path` and `PathBuf` (with the
/// `std` feature), which show the path with `Path::display`.
///
/// The impl for references hands back the reference it is called on rather than a
/// reborrow of it, so type-checking each call proves no outlives bound between the two.
pub trait AsDisplay<'a> {
    /// What the format argument becomes.
    type Target: Display;

    /// The value to format.
    fn as_display(&'a self) -> Self::Target;
}

impl<'a, 'b, T: Display + ?Sized> AsDisplay<'a> for &'b T {
    type Target = &'b T;

    #[inline]
    // The reference itself, as the trait's documentation says, which `*` makes plain.
    #[allow(clippy::explicit_auto_deref)]
    fn as_display(&'a self) -> &'b T {
        *self
    }
}

#[cfg(feature = "std")]
impl<'a> AsDisplay<'a> for Path {
    type Target = path::Display<'a>;

    #[inline]
    fn as_display(&'a self) -> path::Display<'a> {
        self.display()
    }
}

#[cfg(feature = "std")]
impl<'a> AsDisplay<'a> for PathBuf {
    type Target = path::Display<'a>;

    #[inline]
    fn as_display(&'a self) -> path::Display<'a> {
        self.display()
    }
}
