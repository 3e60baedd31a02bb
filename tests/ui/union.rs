#[derive(torvane::Error)]
pub union U {
    a: u32,
}

impl std::fmt::Debug for U {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("U")
    }
}

// The placeholder implementations keep uses as an error free of further errors.
pub fn as_error(u: &U) -> &dyn std::error::Error {
    u
}
