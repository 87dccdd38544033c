# Sourced by ./dev: installs what a fresh Debian 12 lacks, and does nothing once it is all there.

cores=$(nproc)
jobs=${MIRN_JOBS:-$cores}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/mirn

debian_packages=(
  # Building
  g++ g++-mingw-w64-x86-64-posix cmake ninja-build make ccache mold pkg-config git clang-format clang-tidy clang libclang-rt-14-dev
  # Libraries, and what building them for Windows takes
  libcurl4-openssl-dev nlohmann-json3-dev libre2-dev libzip-dev zlib1g-dev libutf8proc-dev libexpected-dev libfmt-dev
  libssl-dev libsqlite3-dev libwebkit2gtk-4.1-dev libx11-dev libxcb1-dev libgtest-dev libgmock-dev googletest
  libz-mingw-w64-dev dpkg-dev unicode-data python3 tcl
  # Running
  ca-certificates xdg-utils libgl1-mesa-dri gstreamer1.0-plugins-good gstreamer1.0-libav fonts-dejavu-core ffmpeg
  # Testing
  wine wine64 xvfb xauth openbox xdotool wmctrl x11-utils dbus-x11 imagemagick chromium default-jdk openssl curl unzip nginx
)

as_root() { if ((EUID == 0)); then "$@"; else sudo "$@"; fi; }

install_debian_packages() {
  local installed package missing=()
  installed=$(dpkg-query -W -f '${db:Status-Status} ${Package}\n' "$@" 2>/dev/null || true)
  for package; do grep -qxF "installed $package" <<<"$installed" || missing+=("$package"); done
  ((${#missing[@]})) || return 0
  echo "Installing ${missing[*]}"
  as_root apt-get -qq update || true
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -qq install --no-install-recommends "${missing[@]}" >/dev/null
}

# Debian 12 has Node.js 18, and the front-end tools need 20; npm can deliver that.
install_node() {
  local own=$cache/node
  [[ ! -d $own ]] || PATH=$own/node_modules/.bin:$PATH
  command -v npm >/dev/null || install_debian_packages npm
  if (($(node -p 'parseInt(process.versions.node)') < 20)); then
    npm install --silent --prefix "$own" node@20
    PATH=$own/node_modules/.bin:$PATH
    hash -r
  fi
}

install_node_packages() {
  cmp -s package-lock.json node_modules/.installed-lock && return
  npm ci --silent
  cp package-lock.json node_modules/.installed-lock
}

build_libraries() {
  export MIRN_LIBRARIES=$cache/libraries
  cmp -s cmake/build-libraries.sh "$MIRN_LIBRARIES/.built-by" && return
  echo "Building the libraries for Windows; this takes a few minutes, once."
  rm -rf "$MIRN_LIBRARIES"
  mkdir -p "$cache"
  cmake/build-libraries.sh "$MIRN_LIBRARIES" >"$cache/libraries.log" 2>&1 || {
    tail -n 40 "$cache/libraries.log"
    return 1
  }
  cp cmake/build-libraries.sh "$MIRN_LIBRARIES/.built-by"
}

install_what_is_missing() {
  install_debian_packages "${debian_packages[@]}"
  install_node
  install_node_packages
  build_libraries
}
