//! Derived `provide` methods: a backtrace field is reachable with `request_ref`, and the
//! source is asked first. Needs nightly's `error_generic_member_access`.
#![cfg_attr(torvane_provide, feature(error_generic_member_access))]

#[cfg(not(torvane_provide))]
#[test]
fn skipped_nightly_only() {
    eprintln!("skipped: nightly-only (this compiler does not accept error_generic_member_access)");
}

#[cfg(torvane_provide)]
mod nightly {
    use std::backtrace::Backtrace;
    use std::error::{request_ref, Error as _};
    use std::io;

    use torvane::Error;

    #[derive(Debug, Error)]
    #[error("inner")]
    struct Inner {
        backtrace: Backtrace,
    }

    #[derive(Debug, Error)]
    #[error("outer")]
    struct Outer {
        #[source]
        inner: Inner,
        backtrace: Backtrace,
    }

    #[derive(Debug, Error)]
    #[error("optional")]
    struct Optional {
        #[backtrace]
        trace: Option<Backtrace>,
    }

    #[derive(Debug, Error)]
    #[error(transparent)]
    struct Transparent(#[backtrace] Inner);

    #[derive(Debug, Error)]
    #[error("converted")]
    struct Converted {
        #[from]
        source: io::Error,
        backtrace: Backtrace,
    }

    #[derive(Debug, Error)]
    enum Enum {
        #[error("a")]
        A { source: Inner, backtrace: Backtrace },
        #[error("b")]
        B(#[backtrace] Backtrace),
        #[error("c")]
        C,
        #[error("f {0}")]
        F(u8),
        #[error(transparent)]
        D(#[backtrace] Inner),
        #[error(transparent)]
        E(
            #[from]
            #[backtrace]
            Optional,
        ),
    }

    /// Backtraces held behind a pointer: `provide` offers the backtrace itself.
    #[derive(Debug, Error)]
    #[error("shared")]
    struct Shared {
        #[from]
        source: io::Error,
        #[backtrace]
        trace: std::sync::Arc<Backtrace>,
    }

    #[derive(Debug, Error)]
    enum Pointers {
        #[error("boxed")]
        Boxed(#[backtrace] Box<Backtrace>),
        #[error("counted")]
        Counted {
            #[source]
            inner: Inner,
            #[backtrace]
            trace: std::rc::Rc<Backtrace>,
        },
    }

    /// Types whose fields, attributes included, a macro's caller writes.
    macro_rules! traced_struct {
        ($name:ident { $($fields:tt)* }) => {
            #[derive(Debug, Error)]
            #[error("traced")]
            struct $name { $($fields)* }
        };
    }
    macro_rules! traced_enum {
        ($name:ident { $($variants:tt)* }) => {
            #[derive(Debug, Error)]
            enum $name { $($variants)* }
        };
    }

    traced_struct!(CallerSource {
        #[source]
        inner: Inner,
        backtrace: Backtrace
    });
    traced_struct!(CallerOptional { #[source] inner: Option<Inner>, #[backtrace] trace: Option<Backtrace> });
    traced_struct!(CallerSourceName { source: Inner, backtrace: Backtrace });
    traced_enum!(CallerEnum {
        #[error(transparent)]
        Transparent(#[backtrace] Inner),
        #[error("source")]
        Source { source: Inner, backtrace: Backtrace },
        #[error("own")]
        Own(#[backtrace] Backtrace),
    });

    fn inner() -> Inner {
        Inner { backtrace: Backtrace::force_capture() }
    }

    #[test]
    fn own_backtrace_is_provided() {
        let e = Converted::from(io::Error::other("x"));
        let bt = request_ref::<Backtrace>(&e).expect("a backtrace");
        assert!(std::ptr::eq(bt, &e.backtrace));
        let e = Optional { trace: Some(Backtrace::force_capture()) };
        assert!(request_ref::<Backtrace>(&e).is_some());
        assert!(request_ref::<Backtrace>(&Optional { trace: None }).is_none());
    }

    #[test]
    fn backtraces_behind_pointers_are_provided() {
        let e = Shared::from(io::Error::other("x"));
        assert!(std::ptr::eq(request_ref::<Backtrace>(&e).unwrap(), &*e.trace));
        let e = Pointers::Boxed(Box::new(Backtrace::force_capture()));
        let Pointers::Boxed(trace) = &e else { unreachable!() };
        assert!(std::ptr::eq(request_ref::<Backtrace>(&e).unwrap(), &**trace));
        // A variant's own `#[backtrace]` field beside a source is what it provides.
        let e = Pointers::Counted {
            inner: inner(),
            trace: std::rc::Rc::new(Backtrace::force_capture()),
        };
        let Pointers::Counted { trace, .. } = &e else { unreachable!() };
        assert!(std::ptr::eq(request_ref::<Backtrace>(&e).unwrap(), &**trace));
    }

    #[test]
    fn source_is_asked_first() {
        let e = Outer { inner: inner(), backtrace: Backtrace::force_capture() };
        let bt = request_ref::<Backtrace>(&e).unwrap();
        assert!(std::ptr::eq(bt, &e.inner.backtrace));
        assert_eq!(e.source().unwrap().to_string(), "inner");

        let e = Enum::A { source: inner(), backtrace: Backtrace::force_capture() };
        let Enum::A { source, .. } = &e else { unreachable!() };
        assert!(std::ptr::eq(request_ref::<Backtrace>(&e).unwrap(), &source.backtrace));
        assert!(request_ref::<Backtrace>(&Enum::B(Backtrace::force_capture())).is_some());
        assert!(request_ref::<Backtrace>(&Enum::C).is_none());
        assert!(request_ref::<Backtrace>(&Enum::F(0)).is_none());
    }

    #[test]
    fn transparent_forwards_the_request() {
        let e = Transparent(inner());
        assert!(std::ptr::eq(request_ref::<Backtrace>(&e).unwrap(), &e.0.backtrace));

        let e = Enum::D(inner());
        let Enum::D(inner) = &e else { unreachable!() };
        assert!(std::ptr::eq(request_ref::<Backtrace>(&e).unwrap(), &inner.backtrace));
        assert!(request_ref::<Backtrace>(&Enum::from(Optional { trace: None })).is_none());
        let e = Enum::from(Optional { trace: Some(Backtrace::force_capture()) });
        let Enum::E(Optional { trace: Some(trace) }) = &e else { unreachable!() };
        assert!(std::ptr::eq(request_ref::<Backtrace>(&e).unwrap(), trace));
    }

    #[test]
    fn caller_written_fields_are_provided() {
        let e = CallerSource { inner: inner(), backtrace: Backtrace::force_capture() };
        assert!(std::ptr::eq(request_ref::<Backtrace>(&e).unwrap(), &e.inner.backtrace));
        let e = CallerOptional { inner: None, trace: Some(Backtrace::force_capture()) };
        assert!(std::ptr::eq(request_ref::<Backtrace>(&e).unwrap(), e.trace.as_ref().unwrap()));
        let e = CallerOptional { inner: Some(inner()), trace: None };
        let bt = request_ref::<Backtrace>(&e).unwrap();
        assert!(std::ptr::eq(bt, &e.inner.as_ref().unwrap().backtrace));
        let e = CallerSourceName { source: inner(), backtrace: Backtrace::force_capture() };
        assert!(std::ptr::eq(request_ref::<Backtrace>(&e).unwrap(), &e.source.backtrace));

        let e = CallerEnum::Transparent(inner());
        let CallerEnum::Transparent(inner_error) = &e else { unreachable!() };
        assert!(std::ptr::eq(request_ref::<Backtrace>(&e).unwrap(), &inner_error.backtrace));
        let e = CallerEnum::Source { source: inner(), backtrace: Backtrace::force_capture() };
        let CallerEnum::Source { source, .. } = &e else { unreachable!() };
        assert!(std::ptr::eq(request_ref::<Backtrace>(&e).unwrap(), &source.backtrace));
        assert!(request_ref::<Backtrace>(&CallerEnum::Own(Backtrace::force_capture())).is_some());
    }
}
