#[derive(Error, Debug)]
pub enum Lits {
    #[error("{0} {x}", x = 0x1F_u8)]
    A(char),
    #[error("{}{}", 'c', b'\x7f')]
    B,
    #[error("esc \u{1F600} \t \\ \" {{}}")]
    C,
    #[error("{0}", 0 = 1.5e3f64)]
    D(u8),
}
