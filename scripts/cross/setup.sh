#!/usr/bin/env bash
# Installs from Debian's registry what the cross jobs need (the README's Platforms
# section says what each proves):
#   setup.sh windows-gnu|windows-msvc|aarch64|s390x|libcxx ...
# Installs only when run as root; otherwise says what to install and fails.
set -euo pipefail

common=(cmake ninja-build googletest)
need=()
for job in "$@"; do
  case "$job" in
    windows-gnu) pkgs=(g++-mingw-w64-x86-64-posix wine wine64 rustc cargo libstd-rust-dev-windows) ;;
    windows-msvc) pkgs=(clang lld llvm g++-mingw-w64-x86-64-posix wine wine64 rustc) ;;
    aarch64 | s390x) pkgs=("g++-$job-linux-gnu" qemu-user) ;;
    libcxx) pkgs=(clang llvm libc++-dev libc++abi-dev) ;;
    *) echo "cross setup: unknown job '$job'" >&2; exit 2 ;;
  esac
  for p in "${common[@]}" "${pkgs[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || [[ " ${need[*]} " == *" $p "* ]] || need+=("$p")
  done
done
[ ${#need[@]} -eq 0 ] && exit 0
if [ "$(id -u)" != 0 ]; then
  echo "cross setup: missing ${need[*]}; install them (sudo apt-get install ${need[*]})" >&2
  exit 1
fi
echo "cross setup: installing ${need[*]}"
start=$(date +%s)
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
echo "cross setup: installed in $(($(date +%s) - start)) s"
