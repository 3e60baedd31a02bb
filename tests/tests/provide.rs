//! `TorvaneProvide` forwards a request to the source error, through the `provide`
//! methods the derive generates for plain, boxed and optional sources. Needs nightly's
//! `error_generic_member_access`.
#![cfg_attr(torvane_provide, feature(error_generic_member_access))]

#[cfg(not(torvane_provide))]
#[test]
fn skipped_nightly_only() {
    eprintln!("skipped: nightly-only (this compiler does not accept error_generic_member_access)");
}

#[cfg(torvane_provide)]
mod nightly {
    use std::backtrace::Backtrace;
    use std::error::{request_ref, Error, Request};
    use std::fmt;

    #[derive(Debug)]
    struct Inner {
        backtrace: Backtrace,
    }

    impl fmt::Display for Inner {
        fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
            f.write_str("inner")
        }
    }

    impl Error for Inner {
        fn provide<'a>(&'a self, request: &mut Request<'a>) {
            request.provide_ref::<Backtrace>(&self.backtrace);
        }
    }

    /// Sources marked `#[backtrace]`, so that the derived `provide` forwards to them.
    #[derive(Debug, torvane::Error)]
    #[error("outer")]
    struct Plain {
        #[backtrace]
        source: Inner,
    }

    #[derive(Debug, torvane::Error)]
    #[error("outer")]
    struct Boxed {
        #[backtrace]
        source: Box<dyn Error + Send + Sync>,
    }

    #[derive(Debug, torvane::Error)]
    #[error("optional")]
    struct Optional {
        #[backtrace]
        source: Option<Inner>,
    }

    fn inner() -> Inner {
        Inner { backtrace: Backtrace::capture() }
    }

    /// The backtrace an error provides must be the inner error's own.
    fn provides_inner(error: &dyn Error, inner: &Inner) -> bool {
        request_ref::<Backtrace>(error).is_some_and(|bt| std::ptr::eq(bt, &inner.backtrace))
    }

    #[test]
    fn forwards_to_the_source() {
        let plain = Plain { source: inner() };
        assert!(provides_inner(&plain, &plain.source));

        let boxed = Boxed { source: Box::new(inner()) };
        let boxed_inner = boxed.source.downcast_ref::<Inner>().unwrap();
        assert!(provides_inner(&boxed, boxed_inner));

        let optional = Optional { source: Some(inner()) };
        assert!(provides_inner(&optional, optional.source.as_ref().unwrap()));
        assert!(request_ref::<Backtrace>(&Optional { source: None }).is_none());
    }
}
