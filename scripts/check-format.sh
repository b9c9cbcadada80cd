#!/usr/bin/env bash
# Fails, listing the files, when a C++ file of the project is not laid out as .clang-format
# says. Usage: check-format.sh [clang-format]; `clang-format -i FILE` fixes one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
format="${1:-clang-format}"
cd "$root"
status=0
while IFS= read -r -d '' file; do
    if ! "$format" --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "not formatted: $file"
        status=1
    fi
done < <(git ls-files -z -- '*.cpp' '*.h' 2>/dev/null || find src tests bench fuzz -name '*.cpp' -print0 -o -name '*.h' -print0)
exit $status
