//! Field types nested as deep as rustc compiles them: 200 levels of `Option` (which
//! needs a raised recursion limit for the derived `Debug`), tuples, references and
//! arrays, and 600 parentheses. The derive expands them and the types work.
#![recursion_limit = "256"]
#![allow(unused_parens)]

use torvane::Error;

// Laid out by hand: rustfmt gives up on types nested this deep.
#[rustfmt::skip]
#[derive(Debug, Error)]
#[error("deep {option:?} {parens} {refs}")]
pub struct Deep {
    option:
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
        Option<Option<Option<Option<Option<Option<Option<Option<
        u8
        >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
        >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
        >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>,
    parens:
        ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((
        ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((
        ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((
        ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((
        ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((
        ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((
        ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((
        ((((((((((((((((((((((((((((((((((((((((
        u8
        ))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))
        ))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))
        ))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))
        ))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))
        ))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))
        ))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))
        ))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))
        )))))))))))))))))))))))))))))))))))))))),
    tuples:
        (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, 
        (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, 
        (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, 
        (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, 
        (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, 
        (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, 
        (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, 
        (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, 
        (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, 
        (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, 
        (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, 
        (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, 
        (u8, (u8, (u8, (u8, (u8, (u8, (u8, (u8, 
        u8
        ))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))
        ))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))
        )))))))))))))))))))))))))))))))))))))))),
    refs:
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static &'static &'static &'static &'static &'static &'static &'static 
        &'static &'static 
        u8,
    arrays:
        [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[
        [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[
        [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[
        u8
        ; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]
        ; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]
        ; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]
        ; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]
        ; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]
        ; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]
        ; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]
        ; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]
        ; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]
        ; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1]; 1],
}

fn is_default<T: Default + PartialEq>(value: &T) -> bool {
    *value == T::default()
}

#[test]
fn deep_field_types() {
    let e = Deep {
        option: Some(Some(None)),
        parens: 7,
        tuples: Default::default(),
        refs:
            &&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&
            &&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&
            &&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&
            &&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&
            &&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&
            3,
        arrays: Default::default(),
    };
    assert_eq!(e.to_string(), "deep Some(Some(None)) 7 3");
    assert_eq!(e.tuples.1 .1 .0, 0);
    assert!(is_default(&e.arrays));
}
