#!/usr/bin/env bash
# Builds, from Debian's source packages, the libraries that Debian does not ship in the form we need.
# $1/windows gets static MinGW builds; $1/common gets the headers that both systems use.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$1/windows
common=$1/common/include
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$prefix/include" "$prefix/lib" "$common"

"$here/fetch-sources.sh" "$work" curl libzip utf8proc re2 sqlite3 fmtlib cpp-httplib

cross_build() {
  local source=$1
  shift
  local tree
  tree=$(mktemp -d -p "$work")
  cmake -S "$source" -B "$tree" -G Ninja --toolchain "$here/mingw.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_CXX_STANDARD=20 \
    -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a "$@"
  cmake --build "$tree"
  cmake --install "$tree"
}

build_curl() {
  cross_build "$work"/curl-*/ -DCURL_USE_SCHANNEL=ON -DHTTP_ONLY=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DENABLE_UNICODE=ON -DENABLE_MANUAL=OFF
}

build_libzip() {
  cross_build "$work"/libzip-*/ -DENABLE_{BZIP2,LZMA,ZSTD,OPENSSL,GNUTLS,MBEDTLS,WINDOWS_CRYPTO}=OFF \
    -DBUILD_{TOOLS,REGRESS,EXAMPLES,DOC}=OFF
}

build_re2() {
  # Debian strips the generated Unicode tables from the source package.
  make -C "$work"/re2-*/ REBUILD_TABLES=1 re2/{perl_groups,unicode_casefold,unicode_groups}.cc
  cross_build "$work"/re2-*/ -DRE2_BUILD_TESTING=OFF
}

build_sqlite() {
  cd "$work"/sqlite3-*/
  ./configure --disable-tcl
  make sqlite3.c
  x86_64-w64-mingw32-gcc-posix -Os -ffunction-sections -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h "$prefix/include"
}

build_small_ones() {
  cross_build "$work"/utf8proc-*/
  cross_build "$work"/fmtlib-*/ -DFMT_TEST=OFF -DFMT_DOC=OFF
  cross_build /usr/src/googletest
}

jobs=()
for build in build_curl build_libzip build_re2 build_sqlite build_small_ones; do
  $build &
  jobs+=($!)
done
for job in "${jobs[@]}"; do wait "$job"; done

cp -r /usr/include/nlohmann /usr/include/tl "$prefix/include"
# Debian's binary cpp-httplib compresses every answer with Brotli, which only slows loopback down.
cp "$work"/cpp-httplib-*/httplib.h "$common"
