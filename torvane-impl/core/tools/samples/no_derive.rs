// Nothing here derives Error: a note, and exit status 0.
#[derive(Debug)]
pub struct Plain;
