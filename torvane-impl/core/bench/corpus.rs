// A realistic corpus of derives for the engine benchmark: one cycle of the build-time
// benchmark's error types (enums and structs, sources, `#[from]`, transparent, generics,
// field placeholders with format specs).
use torvane::Error;

#[derive(Debug, Error)]
#[error("checksum mismatch in block {1}: expected {0:#010x}")]
pub struct ChecksumError0(pub u32, pub u64);

#[derive(Debug, Error)]
pub enum ConfigError1 {
    #[error("failed to read config file {path}: {source}")]
    Read { path: String, #[source] source: std::io::Error },
    #[error("invalid value for key `{key}`: {value:?}")]
    InvalidValue { key: String, value: String },
    #[error("missing required field {0}")]
    MissingField(&'static str),
    #[error("unsupported config version {found} (expected {expected})")]
    Version { found: u32, expected: u32 },
    #[error("could not parse number")]
    Number(#[from] std::num::ParseIntError),
    #[error(transparent)]
    Inner(#[from] crate::m0::ChecksumError0),
}

#[derive(Debug, Error)]
#[error("cannot open {path} (mode {mode:#o})")]
pub struct OpenError2 {
    pub path: String,
    pub mode: u32,
    pub source: std::io::Error,
}

#[derive(Debug, Error)]
pub enum RequestError3 {
    #[error("connection to {host}:{port} refused")]
    Refused { host: String, port: u16 },
    #[error("request timed out after {0} ms")]
    Timeout(u64),
    #[error("server returned status {status}: {body:?}")]
    Status { status: u16, body: String },
    #[error("too many redirects ({0})")]
    Redirects(u8),
    #[error("invalid header {name:?}")]
    Header { name: String, #[source] cause: std::str::Utf8Error },
    #[error("i/o failure")]
    Io(#[from] std::io::Error),
    #[error("upstream failure")]
    Upstream(#[from] crate::m0::OpenError2),
    #[error("request cancelled")]
    Cancelled,
}

#[derive(Debug, Error)]
pub enum ParseError4 {
    #[error("unexpected token {found:?} at line {line}, column {col}")]
    Unexpected { found: char, line: usize, col: usize },
    #[error("unterminated string starting at offset {0}")]
    Unterminated(usize),
    #[error("invalid number literal")]
    Number(#[from] std::num::ParseFloatError),
    #[error("unexpected end of input")]
    Eof,
}

#[derive(Debug, Error)]
pub enum StorageError5 {
    #[error("record {id} not found in table {table}")]
    NotFound { table: String, id: u64 },
    #[error("constraint {0} violated")]
    Constraint(String),
    #[error("database is locked")]
    Locked,
    #[error("write failed")]
    Write(#[source] std::io::Error),
    #[error(transparent)]
    Corrupt(#[from] crate::m0::ParseError4),
}

#[derive(Debug, Error)]
#[error(transparent)]
pub struct Error6(#[from] pub crate::m0::StorageError5);

#[derive(Debug, Error)]
#[error("quota exceeded for {user}: used {used} of {limit} bytes ({ratio:.1}%)")]
pub struct QuotaError7 {
    pub user: String,
    pub used: u64,
    pub limit: u64,
    pub ratio: f64,
}

#[derive(Debug, Error)]
pub enum AuthError8 {
    #[error("user {user} not found")]
    UnknownUser { user: String },
    #[error("invalid credentials for {0}")]
    InvalidCredentials(String),
    #[error("token expired at {expires_at} (now {now})")]
    Expired { expires_at: u64, now: u64 },
    #[error("permission {perm:?} denied on {resource}")]
    Denied { perm: String, resource: String },
    #[error("malformed token")]
    Malformed(#[source] std::str::Utf8Error),
    #[error("account locked after {0} failed attempts")]
    Locked(u32),
    #[error("session store failure")]
    Store { #[from] source: crate::m0::QuotaError7 },
}

#[derive(Debug, Error)]
pub enum LimitError9 {
    #[error("rate limit exceeded: {count} requests in {window}s")]
    RateLimited { count: u32, window: u32 },
    #[error("payload too large ({0} > {1} bytes)")]
    TooLarge(usize, usize),
    #[error("invalid utf-8 in payload")]
    Encoding(#[from] std::str::Utf8Error),
}

#[derive(Debug, Error)]
#[error("operation cancelled by user")]
pub struct Cancelled10;

#[derive(Debug, Error)]
pub enum ConfigError11 {
    #[error("failed to read config file {path}: {source}")]
    Read { path: String, #[source] source: std::io::Error },
    #[error("invalid value for key `{key}`: {value:?}")]
    InvalidValue { key: String, value: String },
    #[error("missing required field {0}")]
    MissingField(&'static str),
    #[error("unsupported config version {found} (expected {expected})")]
    Version { found: u32, expected: u32 },
    #[error("could not parse number")]
    Number(#[from] std::num::ParseIntError),
    #[error(transparent)]
    Inner(#[from] crate::m0::Cancelled10),
}

#[derive(Debug, Error)]
pub enum RequestError12 {
    #[error("connection to {host}:{port} refused")]
    Refused { host: String, port: u16 },
    #[error("request timed out after {0} ms")]
    Timeout(u64),
    #[error("server returned status {status}: {body:?}")]
    Status { status: u16, body: String },
    #[error("too many redirects ({0})")]
    Redirects(u8),
    #[error("invalid header {name:?}")]
    Header { name: String, #[source] cause: std::str::Utf8Error },
    #[error("i/o failure")]
    Io(#[from] std::io::Error),
    #[error("upstream failure")]
    Upstream(#[from] crate::m0::ConfigError11),
    #[error("request cancelled")]
    Cancelled,
}

#[derive(Debug, Error)]
#[error("batch item {index} failed")]
pub struct ItemError13<E> {
    pub index: usize,
    #[source] pub source: E,
}

#[derive(Debug, Error)]
pub enum ParseError14 {
    #[error("unexpected token {found:?} at line {line}, column {col}")]
    Unexpected { found: char, line: usize, col: usize },
    #[error("unterminated string starting at offset {0}")]
    Unterminated(usize),
    #[error("invalid number literal")]
    Number(#[from] std::num::ParseFloatError),
    #[error("unexpected end of input")]
    Eof,
}

#[derive(Debug, Error)]
pub enum StorageError15 {
    #[error("record {id} not found in table {table}")]
    NotFound { table: String, id: u64 },
    #[error("constraint {0} violated")]
    Constraint(String),
    #[error("database is locked")]
    Locked,
    #[error("write failed")]
    Write(#[source] std::io::Error),
    #[error(transparent)]
    Corrupt(#[from] crate::m0::ParseError14),
}

#[derive(Debug, Error)]
pub enum AuthError16 {
    #[error("user {user} not found")]
    UnknownUser { user: String },
    #[error("invalid credentials for {0}")]
    InvalidCredentials(String),
    #[error("token expired at {expires_at} (now {now})")]
    Expired { expires_at: u64, now: u64 },
    #[error("permission {perm:?} denied on {resource}")]
    Denied { perm: String, resource: String },
    #[error("malformed token")]
    Malformed(#[source] std::str::Utf8Error),
    #[error("account locked after {0} failed attempts")]
    Locked(u32),
    #[error("session store failure")]
    Store { #[from] source: crate::m0::StorageError15 },
}

#[derive(Debug, Error)]
pub enum Lookup17<K> {
    #[error("key {0:?} not found")]
    NotFound(K),
    #[error("key {key:?} is locked by {owner}")]
    Locked { key: K, owner: String },
    #[error("store unavailable")]
    Unavailable,
}

#[derive(Debug, Error)]
#[error("cannot open {path} (mode {mode:#o})")]
pub struct OpenError18 {
    pub path: String,
    pub mode: u32,
    pub source: std::io::Error,
}

#[derive(Debug, Error)]
pub enum LimitError19 {
    #[error("rate limit exceeded: {count} requests in {window}s")]
    RateLimited { count: u32, window: u32 },
    #[error("payload too large ({0} > {1} bytes)")]
    TooLarge(usize, usize),
    #[error("invalid utf-8 in payload")]
    Encoding(#[from] std::str::Utf8Error),
}
