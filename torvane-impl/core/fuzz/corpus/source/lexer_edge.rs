/*! inner block doc */
/* nested /* block */ comment */
/// line doc with "quotes", a \ backslash and a tab:	end
#[derive(Error, Debug)]
pub enum Edge<'a, 'r#b> {
    #[error(r##"raw "#" {0}"##)]
    A(&'a [u8; 0x10]),
    #[error("{0:?} {1}")]
    B(&'r#b str, char),
    #[error("bytes {:?}", (b"x\xff", br#"y"#, c"z", cr"w", b'\x00', '\u{1F600}'))]
    C,
}
