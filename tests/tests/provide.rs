//! `TorvaneProvide` forwards a request to the source error, as generated `provide`
//! methods use it. Needs nightly's `error_generic_member_access`.
#![cfg_attr(torvane_provide, feature(error_generic_member_access))]

#[cfg(not(torvane_provide))]
#[test]
fn skipped_nightly_only() {
    eprintln!(
        "skipped: nightly-only (this compiler does not accept error_generic_member_access)"
    );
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

    /// An error whose `provide` forwards to its source as the derive writes it.
    macro_rules! outer {
        ($name:ident, $ty:ty) => {
            #[derive(Debug)]
            struct $name {
                source: $ty,
            }
            impl fmt::Display for $name {
                fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
                    f.write_str("outer")
                }
            }
            impl Error for $name {
                fn provide<'a>(&'a self, request: &mut Request<'a>) {
                    use torvane::__private::TorvaneProvide as _;
                    self.source.torvane_provide(request);
                }
            }
        };
    }

    outer!(Plain, Inner);
    outer!(Boxed, Box<dyn Error + Send + Sync>);

    #[derive(Debug)]
    struct Optional {
        source: Option<Inner>,
    }
    impl fmt::Display for Optional {
        fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
            f.write_str("optional")
        }
    }
    impl Error for Optional {
        fn provide<'a>(&'a self, request: &mut Request<'a>) {
            use torvane::__private::TorvaneProvide as _;
            if let Some(source) = &self.source {
                source.torvane_provide(request);
            }
        }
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
