# Sourced by test.sh: builds the Windows programs (build-win64/, build-win32/) and runs their
# core suites and a mirror with corvane-run.exe under Wine, in a temporary Wine prefix that is
# removed afterwards. Adds to test.sh's counters through count_ctest.

corvane_wine_start() {
  corvane_wine_root=$(mktemp -d "${TMPDIR:-/tmp}/corvane-wine.XXXXXX")
  corvane_saved_home=$HOME
  # Wine links the prefix's Documents and Desktop to the home folder and, on a change of file
  # associations, writes desktop files there (winemenubuilder): a home of its own keeps the
  # tests off the real one.
  mkdir -p "$corvane_wine_root/home" "$corvane_wine_root/prefix"
  export HOME="$corvane_wine_root/home" WINEPREFIX="$corvane_wine_root/prefix" WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  trap corvane_wine_stop EXIT
  # A persistent server, warmed up by wineboot: without the server each test costs seconds,
  # without the warm-up ctest waits for ever. Wine's services keep inherited descriptors open,
  # so its output goes to a file, never into a pipe.
  wineserver -p
  wine wineboot >"$corvane_wine_root/boot.log" 2>&1 </dev/null
  # A drive T: and a share \\corvane-server\share for the tests of drive roots and network
  # paths. Wine reads its drives from dosdevices when its services start (so the server is
  # started anew), and shares from dosdevices/unc; a prefix must exist before either is added.
  mkdir -p "$corvane_wine_root/drive-t" "$WINEPREFIX/dosdevices/unc/corvane-server/share"
  ln -s "$corvane_wine_root/drive-t" "$WINEPREFIX/dosdevices/t:"
  export CORVANE_TEST_DRIVE="T:" CORVANE_TEST_SHARE='\\corvane-server\share'
  wineserver -k
  wineserver -w
  wineserver -p
  wine wineboot >>"$corvane_wine_root/boot.log" 2>&1 </dev/null
}

corvane_wine_stop() {
  [ -n "${corvane_wine_root:-}" ] || return 0
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  rm -rf "$corvane_wine_root"
  export HOME=$corvane_saved_home
  unset WINEPREFIX corvane_wine_root CORVANE_TEST_DRIVE CORVANE_TEST_SHARE
}

# Runs ctest in build dir $1 under Wine and adds its counts.
corvane_wine_ctest() {
  local dir=$1
  echo "== Windows core suite ($dir, under Wine)"
  ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 300 >"$log" 2>&1 </dev/null
  [ $? -eq 0 ] || status=1
  cat "$log"
  count_ctest "$log"
}

corvane_windows_tests() {
  local arch dir built=()
  for arch in x86_64:build-win64 i686:build-win32; do
    dir=${arch#*:}
    echo "== Windows build ($dir)"
    if corvane_build "$dir" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-${arch%%:*}.cmake"; then
      built+=("$dir")
    else
      echo "Windows build failed ($dir)"
      failed=$((failed + 1))
      status=1
    fi
  done
  [ ${#built[@]} -gt 0 ] || return 0

  corvane_wine_start
  for dir in "${built[@]}"; do
    corvane_wine_ctest "$dir"
  done
  corvane_wine_stop
  trap - EXIT
}
