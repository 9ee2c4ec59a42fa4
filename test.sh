#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: ./test.sh
set -uo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
corvane_install "${corvane_packages[@]}" || exit 1
corvane_build build || exit 1

log=$(mktemp)
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
summary=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
rm -f "$log"
if [ -n "$summary" ]; then
  failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
  total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$summary")
  echo "$((total - failed)) passed, $failed failed"
else
  echo "0 passed, 1 failed"
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
