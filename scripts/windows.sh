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

# One check of the mirror: counts a pass, or a failure with its reason.
corvane_check() {
  if [ "$1" -eq 0 ]; then
    echo "    passed: $2"
    passed=$((passed + 1))
  else
    echo "    FAILED: $2"
    failed=$((failed + 1))
    status=1
  fi
}

# Type, size, last-write time (to the 100 ns that Windows keeps) and path of every entry below $1.
corvane_tree() {
  (cd "$1" && find . -printf '%y %s %T@ %p\n' | sed -E 's/ ([0-9]+\.[0-9]{7})[0-9]* / \1 /' |
    LC_ALL=C sort)
}

# A real mirror with corvane-run.exe of build dir $1 under Wine: a generated tree below C:\ of
# the prefix is backed up, changed and backed up again, through a task file whose name lies
# outside the ANSI code page.
corvane_wine_mirror() {
  local dir=$1
  local exe="$dir/src/cli/corvane-run.exe"
  local name="mirror-${dir#build-}"
  local root="$WINEPREFIX/drive_c/$name" win="C:\\$name"
  local task="tâche 日本.cvd"
  echo "== Windows mirror with corvane-run.exe ($dir, under Wine)"
  if [ ! -f "$exe" ]; then
    corvane_check 1 "$exe exists"
    return
  fi
  mkdir -p "$root/source/sub/deeper" "$root/source/empty folder"
  printf 'hello\r\n' >"$root/source/a.txt"
  : >"$root/source/empty.txt"
  head -c 300000 /dev/urandom >"$root/source/sub/random.bin"
  printf 'Grüße' >"$root/source/sub/Grüße €.txt"
  printf 'outside the code page' >"$root/source/sub/deeper/日本.txt"
  touch -d '2021-06-01 12:00:00.123456789' "$root/source/a.txt"
  printf 'Mirror\r\n0\r\n%s\\source\r\n%s\\target\r\n0\r\n' "$win" "$win" >"$root/$task"

  local out="$root.out" rc
  wine "$exe" "$win\\$task" >"$out" 2>&1 </dev/null
  rc=$?
  tr -d '\r' <"$out"
  [ "$rc" -eq 0 ] && grep -q 'Backup completed' "$out" &&
    [ "$(corvane_tree "$root/source")" = "$(corvane_tree "$root/target")" ] &&
    cmp -s "$root/source/sub/random.bin" "$root/target/sub/random.bin"
  corvane_check $? "first backup makes the target equal to the source ($dir)"

  # Changed, removed and added on the source side, and a stray file on the target side.
  printf 'changed' >"$root/source/a.txt"
  touch -d '2020-01-01 00:00:00' "$root/source/a.txt"
  rm "$root/source/empty.txt"
  printf 'new' >"$root/source/sub/new.txt"
  printf 'stray' >"$root/target/sub/deeper/stray.txt"
  wine "$exe" "$win\\$task" >"$out" 2>&1 </dev/null
  rc=$?
  tr -d '\r' <"$out"
  [ "$rc" -eq 0 ] && [ "$(corvane_tree "$root/source")" = "$(corvane_tree "$root/target")" ] &&
    [ "$(cat "$root/target/a.txt")" = changed ] && [ ! -e "$root/target/sub/deeper/stray.txt" ]
  corvane_check $? "second backup replaces, copies and deletes ($dir)"

  wine "$exe" --dry-run "$win\\$task" >"$out" 2>&1 </dev/null
  rc=$?
  [ "$rc" -eq 0 ] && ! grep -qE '^(copy|replace|delete|mkdir|rmdir) ' "$out"
  corvane_check $? "a third collection finds nothing to do ($dir)"

  # Links of the host's file system, which Wine shows as folder links: a cycle in the source
  # ends the walk, and nothing found behind a link in the target is deleted. The link itself is
  # on the Delete list (Windows removes a folder link as a folder); Wine's RemoveDirectory
  # follows a host link and refuses, so the run's status and where the new file lands are not
  # checked here.
  local links="$WINEPREFIX/drive_c/links-${dir#build-}" lwin="C:\\links-${dir#build-}"
  mkdir -p "$links/source/a" "$links/source/through" "$links/target" "$links/shared"
  printf 'f' >"$links/source/a/f"
  ln -s .. "$links/source/a/up"
  printf 'new' >"$links/source/through/new.txt"
  printf 'old' >"$links/shared/old.txt"
  ln -s "$links/shared" "$links/target/through"
  printf 'Links\r\n0\r\n%s\\source\r\n%s\\target\r\n0\r\n' "$lwin" "$lwin" >"$links/task.cvd"
  wine "$exe" "$lwin\\task.cvd" >"$out" 2>&1 </dev/null
  rc=$?
  tr -d '\r' <"$out"
  [ "$rc" -le 1 ] && [ -f "$links/target/a/f" ] && [ -d "$links/target/a/up" ] &&
    [ -z "$(ls -A "$links/target/a/up")" ] && [ -f "$links/shared/old.txt" ]
  corvane_check $? "a link cycle ends, and what lies behind a target link stays ($dir)"
  rm -f "$out"
}

corvane_windows_tests() {
  local arch dir built=()
  for arch in x86_64:build-win64 i686:build-win32; do
    dir=${arch#*:}
    echo "== Windows build ($dir)"
    # -O2 as on Linux, but without debug information: a fifth less compile time and a tenth
    # of the disk. (-O3 makes GCC 12 warn falsely inside std::string.)
    if corvane_build "$dir" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-${arch%%:*}.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"; then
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
    corvane_wine_mirror "$dir"
  done
  corvane_wine_stop
  trap - EXIT
}
