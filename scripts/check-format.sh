#!/usr/bin/env bash
# Fails, listing the files, when a C++ file of the project is not laid out as .clang-format
# says. Usage: check-format.sh [clang-format]; `clang-format -i FILE` fixes one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
format="${1:-clang-format}"
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    list() { git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h'; }
else
    list() { find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0; }
fi
# One clang-format for all files; each file out of shape is named in its complaints.
complaints=$(list | xargs -0 "$format" --dry-run 2>&1 >/dev/null || true)
offending=$(sed -n 's/^\([^:]*\.\(cpp\|h\)\):[0-9]*:[0-9]*: .*-Wclang-format-violations.*/\1/p' <<<"$complaints" | sort -u)
if [ -n "$offending" ]; then
    sed 's/^/not formatted: /' <<<"$offending"
    exit 1
fi
