#[derive(Error)]
#[error("\u{202E}{0:1$}\u{202C} \x7b2\x7d {0:>1$.2$} {r#type:.*} {größe}", 3)]
struct Spelling(f64, usize, usize);

#[derive(Error)]
#[error(r##"raw "{name:#?}" {{}}"##)]
struct Raw { name: u8, größe: u8 }
