//! The runtime's helper traits, called exactly as generated code calls them: on a field
//! place, on the reference from `.as_ref()?`, and on a `&Field` binding.

use std::error::Error;
use std::fmt;
use std::path::{Path, PathBuf};

#[derive(Debug)]
struct Leaf(&'static str);

impl fmt::Display for Leaf {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.0)
    }
}

impl Error for Leaf {}

/// A type with a source field of type `$ty`, whose `source` is written as the derive
/// writes it.
macro_rules! holder {
    ($name:ident, $ty:ty) => {
        struct $name {
            source: $ty,
        }
        impl $name {
            fn source(&self) -> Option<&(dyn Error + 'static)> {
                use torvane::__private::AsDynError as _;
                Some(self.source.as_dyn_error())
            }
        }
    };
    ($name:ident, optional $ty:ty) => {
        struct $name {
            source: Option<$ty>,
        }
        impl $name {
            fn source(&self) -> Option<&(dyn Error + 'static)> {
                use torvane::__private::AsDynError as _;
                Some(self.source.as_ref()?.as_dyn_error())
            }
        }
    };
}

holder!(Plain, Leaf);
holder!(Boxed, Box<dyn Error>);
holder!(BoxedSend, Box<dyn Error + Send>);
holder!(BoxedSendSync, Box<dyn Error + Send + Sync>);
holder!(BoxedSync, Box<dyn Error + Sync>);
holder!(OptionalPlain, optional Leaf);
holder!(OptionalBoxed, optional Box<dyn Error + Send + Sync + 'static>);

/// The source must be the inner error itself, not the box around it.
fn assert_leaf(source: Option<&(dyn Error + 'static)>, text: &str) {
    let leaf = source.expect("a source").downcast_ref::<Leaf>().expect("the Leaf itself");
    assert_eq!(leaf.0, text);
}

#[test]
fn as_dyn_error_reaches_the_error_behind_every_source_type() {
    assert_leaf(Plain { source: Leaf("plain") }.source(), "plain");
    assert_leaf(Boxed { source: Box::new(Leaf("box")) }.source(), "box");
    assert_leaf(BoxedSend { source: Box::new(Leaf("send")) }.source(), "send");
    assert_leaf(BoxedSendSync { source: Box::new(Leaf("send sync")) }.source(), "send sync");
    assert_leaf(BoxedSync { source: Box::new(Leaf("sync")) }.source(), "sync");
    assert_leaf(OptionalPlain { source: Some(Leaf("some")) }.source(), "some");
    assert_leaf(OptionalBoxed { source: Some(Box::new(Leaf("some box"))) }.source(), "some box");
    assert!(OptionalPlain { source: None }.source().is_none());
    assert!(OptionalBoxed { source: None }.source().is_none());
}

#[test]
fn as_dyn_error_on_a_generic_source_and_a_match_binding() {
    fn generic<E: Error + 'static>(source: &E) -> &(dyn Error + 'static) {
        use torvane::__private::AsDynError as _;
        source.as_dyn_error()
    }
    enum Either {
        Leaf { source: Leaf },
        Boxed { source: Box<dyn Error + Send + Sync> },
    }
    fn source_of(e: &Either) -> &(dyn Error + 'static) {
        use torvane::__private::AsDynError as _;
        match e {
            Either::Leaf { source } => source.as_dyn_error(),
            Either::Boxed { source } => source.as_dyn_error(),
        }
    }
    assert_leaf(Some(generic(&Leaf("generic"))), "generic");
    assert_leaf(Some(source_of(&Either::Leaf { source: Leaf("arm") })), "arm");
    assert_leaf(Some(source_of(&Either::Boxed { source: Box::new(Leaf("boxed arm")) })), "boxed arm");
}

#[test]
fn as_display_keeps_a_displayable_field_itself() {
    use torvane::__private::AsDisplay as _;
    let text = String::from("text");
    let x: &String = &text;
    // The argument is the field itself, so every format spec applies to it.
    let same: &String = x.as_display();
    assert!(std::ptr::eq(same, &text));
    assert_eq!(format!("{x}|{x:?}", x = x.as_display()), "text|\"text\"");

    let n = &42u32;
    assert_eq!(format!("[{n:>5}] [{n:#x}]", n = n.as_display()), "[   42] [0x2a]");

    let s: &&str = &"str";
    assert_eq!(format!("{s:?}", s = s.as_display()), "\"str\"");

    #[allow(clippy::borrowed_box)] // the binding of a boxed field is a `&Box`
    let boxed: &Box<dyn fmt::Display> = &(Box::new(Leaf("boxed")) as Box<dyn fmt::Display>);
    assert_eq!(format!("{b}", b = boxed.as_display()), "boxed");

    fn generic<T: fmt::Display>(t: &T) -> String {
        use torvane::__private::AsDisplay as _;
        format!("<{t}>", t = t.as_display())
    }
    assert_eq!(generic(&Leaf("generic")), "<generic>");
}

#[test]
fn as_display_shows_paths() {
    use torvane::__private::AsDisplay as _;
    let owned = PathBuf::from("/tmp/a b/c.txt");
    let path: &PathBuf = &owned;
    let shown: std::path::Display<'_> = path.as_display();
    assert_eq!(shown.to_string(), "/tmp/a b/c.txt");
    assert_eq!(format!("{p:?}", p = path.as_display()), "\"/tmp/a b/c.txt\"");

    let borrowed: &Path = Path::new("rel/x");
    let field: &&Path = &borrowed;
    assert_eq!(format!("{p}", p = field.as_display()), "rel/x");
}
