#!/usr/bin/env bash
# Installs what is missing, builds and starts Corvane: ./run.sh [FILE.cvd]
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
corvane_install "${corvane_packages[@]}"
corvane_build build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "corvane: no display found (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "Start it from a desktop session, or under a virtual one: xvfb-run -a ./run.sh" >&2
  exit 1
fi
exec build/src/gui/corvane "$@"
