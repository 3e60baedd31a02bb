// Runs the compiles in parallel within Cargo's limits: one in the slot Cargo gave this
// build script, each further one on a token of Cargo's jobserver; without a usable
// jobserver, up to min(NUM_JOBS, available parallelism) at once.

use std::fs::{self, File};
use std::path::{Path, PathBuf};
use std::process::{Child, Command, ExitStatus, Stdio};
use std::thread;
use std::time::Duration;

use super::cannot;
use super::constants::parse_decimal;
use super::env::get;

/// Runs each command with its stdout and stderr in its log file. After the first failure
/// no further command starts. Per command: `None` when it did not run, else `Ok(())` or
/// why it failed.
pub fn run_all(mut commands: Vec<(Command, PathBuf)>) -> Vec<Option<Result<(), String>>> {
    let jobserver = Jobserver::from_env();
    let limit = parallelism();
    let mut outcomes = Vec::new();
    for _ in 0..commands.len() {
        outcomes.push(None);
    }
    let mut running: Vec<(usize, Child)> = Vec::new();
    // One token for each running command beyond the first, which runs in the slot Cargo
    // gave this script.
    let mut tokens = Vec::new();
    let mut next = 0;
    let mut failed = false;
    loop {
        let mut i = 0;
        while i < running.len() {
            let outcome = match running[i].1.try_wait() {
                Ok(None) => {
                    i += 1;
                    continue;
                }
                Ok(Some(status)) if status.success() => Ok(()),
                Ok(Some(status)) if never_started(status, is_empty(&commands[running[i].0].1)) => {
                    Err("could not run it: not found (exit status 127, no output)".to_string())
                }
                Ok(Some(status)) => Err(status.to_string()),
                Err(e) => Err(format!("lost the process: {e}")),
            };
            failed |= outcome.is_err();
            outcomes[running.swap_remove(i).0] = Some(outcome);
        }
        tokens.truncate(running.len().saturating_sub(1));
        if next < commands.len() && !failed {
            let free = if running.is_empty() {
                true
            } else if let Some(server) = &jobserver {
                match server.try_acquire() {
                    Some(token) => {
                        tokens.push(token);
                        true
                    }
                    None => false,
                }
            } else {
                running.len() < limit
            };
            if free {
                let (cmd, log) = &mut commands[next];
                match spawn(cmd, log) {
                    Ok(child) => running.push((next, child)),
                    Err(why) => {
                        failed = true;
                        outcomes[next] = Some(Err(why));
                    }
                }
                next += 1;
                continue;
            }
        }
        if running.is_empty() {
            return outcomes;
        }
        if next == commands.len() || failed {
            // Nothing more to start: block until one ends (its status is kept for the
            // next `try_wait`) rather than notice it up to a polling interval late.
            let _ = running[0].1.wait();
        } else {
            thread::sleep(Duration::from_millis(5));
        }
    }
}

/// Whether a command that ran looks like one whose program was never found: exit status
/// 127 with no output. Under qemu-user a spawn of a missing program succeeds and the child
/// exits so.
pub fn never_started(status: ExitStatus, no_output: bool) -> bool {
    status.code() == Some(127) && no_output
}

fn is_empty(log: &Path) -> bool {
    fs::metadata(log).map_or(false, |meta| meta.len() == 0)
}

fn spawn(cmd: &mut Command, log: &Path) -> Result<Child, String> {
    let out = File::create(log).map_err(|e| cannot("write", log, &e))?;
    let err = out.try_clone().map_err(|e| cannot("write", log, &e))?;
    cmd.stdout(Stdio::from(out)).stderr(Stdio::from(err));
    cmd.spawn().map_err(|e| format!("could not run it: {e}"))
}

fn parallelism() -> usize {
    let jobs = match get("NUM_JOBS") {
        Some(n) => parse_decimal(&n).unwrap_or(1) as usize,
        None => 1,
    };
    let cores = match thread::available_parallelism() {
        Ok(n) => n.get(),
        Err(_) => 1,
    };
    jobs.min(cores).max(1)
}

/// How a jobserver is reached, from the last `--jobserver-auth=` (or older
/// `--jobserver-fds=`) in `CARGO_MAKEFLAGS`, `MAKEFLAGS` or `MFLAGS`.
#[derive(PartialEq, Debug)]
pub enum Auth {
    Fifo(String),
    Fds(u32, u32),
}

pub fn parse_auth(makeflags: &str) -> Option<Auth> {
    let mut auth = None;
    for arg in makeflags.split_whitespace() {
        if let Some(value) = arg.strip_prefix("--jobserver-auth=") {
            auth = Some(value);
        } else if let Some(value) = arg.strip_prefix("--jobserver-fds=") {
            auth = Some(value);
        }
    }
    let auth = auth?;
    if let Some(path) = auth.strip_prefix("fifo:") {
        return Some(Auth::Fifo(path.to_string()));
    }
    let (read, write) = auth.split_once(',')?;
    Some(Auth::Fds(parse_decimal(read)?, parse_decimal(write)?))
}

/// A jobserver client, through descriptors of its own, so that the inherited ones are
/// never closed or switched to non-blocking mode.
struct Jobserver {
    read: File,
    write: File,
}

/// One token, given back when dropped.
struct Token<'a> {
    server: &'a Jobserver,
    byte: u8,
}

impl Drop for Token<'_> {
    fn drop(&mut self) {
        use std::io::Write;
        let _ = (&self.server.write).write_all(&[self.byte]);
    }
}

impl Jobserver {
    fn from_env() -> Option<Jobserver> {
        for name in &["CARGO_MAKEFLAGS", "MAKEFLAGS", "MFLAGS"] {
            if let Some(flags) = get(name) {
                return Jobserver::open(parse_auth(&flags)?);
            }
        }
        None
    }

    /// A token if one is free now.
    fn try_acquire(&self) -> Option<Token<'_>> {
        use std::io::Read;
        let mut byte = [0u8];
        match (&self.read).read(&mut byte) {
            Ok(1) => Some(Token { server: self, byte: byte[0] }),
            _ => None,
        }
    }

    #[cfg(unix)]
    fn open(auth: Auth) -> Option<Jobserver> {
        use std::fs::OpenOptions;
        use std::os::unix::fs::OpenOptionsExt;
        let (read, write) = match auth {
            Auth::Fifo(path) => (path.clone(), path),
            // Only Linux reopens an inherited pipe as a new open file description.
            Auth::Fds(r, w) if cfg!(any(target_os = "linux", target_os = "android")) => {
                (format!("/proc/self/fd/{r}"), format!("/proc/self/fd/{w}"))
            }
            Auth::Fds(..) => return None,
        };
        let read = OpenOptions::new().read(true).custom_flags(O_NONBLOCK).open(&read).ok()?;
        let write = OpenOptions::new().write(true).open(&write).ok()?;
        if is_fifo(&read) && is_fifo(&write) {
            Some(Jobserver { read, write })
        } else {
            None
        }
    }

    #[cfg(not(unix))]
    fn open(_auth: Auth) -> Option<Jobserver> {
        None
    }
}

#[cfg(unix)]
fn is_fifo(file: &File) -> bool {
    use std::os::unix::fs::FileTypeExt;
    match file.metadata() {
        Ok(meta) => meta.file_type().is_fifo(),
        Err(_) => false,
    }
}

#[cfg(all(
    any(target_os = "linux", target_os = "android"),
    any(target_arch = "mips", target_arch = "mips64")
))]
const O_NONBLOCK: i32 = 0o200;
#[cfg(all(any(target_os = "linux", target_os = "android"), target_arch = "sparc64"))]
const O_NONBLOCK: i32 = 0o40000;
#[cfg(all(
    any(target_os = "linux", target_os = "android"),
    not(any(target_arch = "mips", target_arch = "mips64", target_arch = "sparc64"))
))]
const O_NONBLOCK: i32 = 0o4000;
#[cfg(all(unix, not(any(target_os = "linux", target_os = "android"))))]
const O_NONBLOCK: i32 = 0x4;
