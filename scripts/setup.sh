# Sourced by run.sh and test.sh: installs what is missing on a Debian 12 machine and builds
# into build/. Nothing is installed when everything is there already.

corvane_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev libgtest-dev googletest libcurl4-openssl-dev
  xvfb xauth x11-utils imagemagick poppler-utils unrtf
  python3-aiosmtpd rsync openssl iproute2 strace
  fonts-crosextra-carlito xdg-utils desktop-file-utils shared-mime-info
)

# The Windows build (MinGW-w64, 32- and 64-bit) and Wine to run its tests. test.sh installs
# these unless it is given --no-windows; wine32 needs the i386 architecture.
corvane_windows_packages=(
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 wine32:i386
)

corvane_install() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
      return 1
    fi
  fi
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
    ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

corvane_build() {
  local dir=${1:-build}
  shift || true
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_WERROR=ON "$@"
  fi
  cmake --build "$dir" --parallel "$(nproc)"
}
