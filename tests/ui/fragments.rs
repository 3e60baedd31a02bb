// A lifetime fragment is the lifetime it holds: a non-static one in the type of a source
// is rejected as if the caller had written it in place.
use torvane::Error;

#[derive(Debug)]
pub struct Inner<'a>(&'a str);

impl std::fmt::Display for Inner<'_> {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str(self.0)
    }
}

impl std::error::Error for Inner<'_> {}

macro_rules! borrowed_source {
    ($name:ident, $l:lifetime) => {
        #[derive(Debug, Error)]
        #[error("outer")]
        pub struct $name<$l> {
            #[source]
            inner: Inner<$l>,
        }
    };
}

borrowed_source!(Borrowed, 'a);
