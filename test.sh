#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: ./test.sh [--no-windows]
# Besides the Linux build it builds the Windows programs (64- and 32-bit, MinGW-w64) and runs
# their core suite and a real mirror under Wine; --no-windows skips that part for quick runs.
set -uo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

windows=1
for arg in "$@"; do
  case $arg in
    --no-windows) windows=0 ;;
    *) echo "usage: $0 [--no-windows]" >&2; exit 2 ;;
  esac
done

corvane_install "${corvane_packages[@]}" || exit 1
if [ "$windows" -eq 1 ]; then
  corvane_install "${corvane_windows_packages[@]}" || exit 1
fi

passed=0
failed=0
status=0

# Adds the counts of ctest's summary line in the log $1; a run without one counts as a failure.
count_ctest() {
  local summary
  summary=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  if [ -z "$summary" ]; then
    failed=$((failed + 1))
    status=1
    return
  fi
  local f t
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
  t=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$summary")
  passed=$((passed + t - f))
  failed=$((failed + f))
}

log=$(mktemp)
if corvane_build build; then
  ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  count_ctest "$log"
else
  echo "Linux build failed"
  failed=$((failed + 1))
  status=1
fi

if [ "$windows" -eq 1 ]; then
  source scripts/windows.sh
  corvane_windows_tests
fi
rm -f "$log"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] || status=1
exit "$status"
