use std::fmt::Display;
use std::path::{self, Path, PathBuf};

/// Gives a field something to format with `{}`.
///
/// Generated `fmt` bodies call `as_display` on a field binding, which is a `&Field`, so
/// auto-referencing reaches the impl for `&Field` when the field implements `Display`
/// (the result is the field itself, which formats as the field does, also with `{:?}`),
/// and auto-dereferencing reaches the impls for `Path` and `PathBuf`, which show the
/// path with [`Path::display`].
pub trait AsDisplay<'a> {
    /// What the format argument becomes.
    type Target: Display;

    /// The value to format.
    fn as_display(&'a self) -> Self::Target;
}

impl<'a, T: Display + ?Sized + 'a> AsDisplay<'a> for &T {
    type Target = &'a T;

    #[inline]
    fn as_display(&'a self) -> &'a T {
        self
    }
}

impl<'a> AsDisplay<'a> for Path {
    type Target = path::Display<'a>;

    #[inline]
    fn as_display(&'a self) -> path::Display<'a> {
        self.display()
    }
}

impl<'a> AsDisplay<'a> for PathBuf {
    type Target = path::Display<'a>;

    #[inline]
    fn as_display(&'a self) -> path::Display<'a> {
        self.display()
    }
}
