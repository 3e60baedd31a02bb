// Formatting through rustfmt, run as a child process on a temporary file.
#pragma once

#include <string>  // std::string

namespace torvane::expand {

struct Formatted {
  enum class Status { Ok, NotFound, Failed };
  Status status = Status::NotFound;
  std::string text;    // the formatted source when Ok
  std::string errors;  // what rustfmt wrote to its error stream when Failed
};

// `source` formatted by `rustfmt --edition 2021`: the program named by the RUSTFMT
// environment variable, else `rustfmt` looked up on PATH (on Windows also as `.exe`).
// NotFound when there is none (and on systems with neither POSIX nor Windows processes).
Formatted Rustfmt(const std::string& source);

}  // namespace torvane::expand
