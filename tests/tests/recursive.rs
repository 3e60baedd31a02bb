//! Generic errors whose fields hold the type itself (`Box<Tree<T>>`, `Box<Self>`): the
//! derived implementations apply without requiring themselves, so every use compiles
//! and displays and chains sources as a hand-written implementation would.

use std::error::Error as StdError;
use std::fmt::Debug;

use torvane::Error;
use torvane_tests::source_chain as chain;

#[derive(Debug, Error)]
enum Tree<T> {
    #[error("leaf {0:?}")]
    Leaf(T),
    #[error("node")]
    Node(#[source] Box<Tree<T>>),
    #[error("wrapped: {0}")]
    Wrapped(Box<Tree<T>>),
    #[error(transparent)]
    Forward(Box<Tree<T>>),
    #[error("branch")]
    Branch {
        #[source]
        first: Option<Box<Self>>,
    },
}

/// `T` is formatted only through the list's `Debug`, whose bound stays.
#[derive(Debug, Error)]
#[error("children {children:?}")]
struct Children<T> {
    children: Vec<Children<T>>,
    value: T,
}

/// A struct with an optional chain of itself as its source.
#[derive(Debug, Error)]
#[error("step {step:?}")]
struct Chain<T> {
    step: T,
    #[source]
    next: Option<Box<Chain<T>>>,
}

fn leaf<T>(value: T) -> Box<Tree<T>> {
    Box::new(Tree::Leaf(value))
}

#[test]
fn recursive_enum_displays_and_chains_its_sources() {
    let tree = Tree::Node(Box::new(Tree::Node(leaf(7u8))));
    assert_eq!(chain(&tree), ["node", "node", "leaf 7"]);
    assert_eq!(
        Tree::Wrapped(Box::new(Tree::Wrapped(leaf("x")))).to_string(),
        "wrapped: wrapped: leaf \"x\""
    );
    let forward = Tree::Forward(Box::new(Tree::Node(leaf(1u8))));
    assert_eq!(forward.to_string(), "node");
    assert_eq!(forward.source().unwrap().to_string(), "leaf 1");
    let branch = Tree::Branch { first: Some(leaf(2u8)) };
    assert_eq!(chain(&branch), ["branch", "leaf 2"]);
    assert!(Tree::<u8>::Branch { first: None }.source().is_none());
}

#[test]
fn recursive_structs_keep_the_bounds_they_need() {
    let children =
        Children { children: vec![Children { children: vec![], value: 1u8 }], value: 0u8 };
    assert_eq!(children.to_string(), "children [Children { children: [], value: 1 }]");
    let c = Chain { step: 1u8, next: Some(Box::new(Chain { step: 2u8, next: None })) };
    assert_eq!(chain(&c), ["step 1", "step 2"]);
}

/// The derived error implementation is usable where a generic bound asks for one.
#[test]
fn recursive_errors_are_errors() {
    fn boxed<E: StdError + Send + Sync + 'static>(e: E) -> Box<dyn StdError + Send + Sync> {
        Box::new(e)
    }
    fn debug_only<T: Debug + Send + Sync + 'static>(value: T) -> Box<dyn StdError + Send + Sync> {
        boxed(Tree::Node(leaf(value)))
    }
    assert_eq!(debug_only(3u8).source().unwrap().to_string(), "leaf 3");
}
