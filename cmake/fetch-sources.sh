#!/usr/bin/env bash
# Unpacks Debian source packages into the folder $1, through a private copy of this machine's package sources.
set -euo pipefail
into=$1
shift
apt=$into/.apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources"

shopt -s nullglob
for file in /etc/apt/sources.list.d/*.sources; do
  if grep -q '^Suites:.*bookworm' "$file"; then
    sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt/sources/$(basename "$file")"
  fi
done
{ grep -hsE '^deb .* bookworm(-[a-z]+)? ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list || true; } |
  sed 's/^deb /deb-src /' >"$apt/sources.list"

private_apt() {
  apt-get -qq -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources" \
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User="$(id -un)" "$@"
}

private_apt update
cd "$into"
private_apt source "$@"
