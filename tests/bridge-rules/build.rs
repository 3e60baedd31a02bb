// The constants the bridge includes, made from the engine's headers as torvane-impl's
// own build script makes them.
#[path = "../../torvane-impl/build/constants.rs"]
mod constants;

use std::path::Path;
use std::{env, fs};

/// Makes the Rust of one header, or says why it cannot.
type Generator = fn(&str) -> Result<String, String>;

fn main() {
    let include =
        Path::new(env!("CARGO_MANIFEST_DIR")).join("../../torvane-impl/core/include/torvane");
    let out = env::var_os("OUT_DIR").expect("OUT_DIR");
    let made: [(&str, Generator, &str); 2] = [
        ("wire_tags.def", constants::wire_tags, "wire_tags.rs"),
        ("torvane.h", constants::abi_flags, "abi_flags.rs"),
    ];
    for (header, generator, rust) in made {
        let path = include.join(header);
        println!("cargo:rerun-if-changed={}", path.display());
        let text = fs::read_to_string(&path).unwrap_or_else(|e| panic!("{}: {e}", path.display()));
        let code = generator(&text).unwrap_or_else(|e| panic!("{}:{e}", path.display()));
        fs::write(Path::new(&out).join(rust), code).expect("write to OUT_DIR");
    }
}
