#!/usr/bin/env bash
# `make install` in two steps, around the build it may run between them.
#   install-built.sh check BUILD_DIR PREFIX: ends with status 1 and a line
#     saying what to do instead where the files cannot be installed: PREFIX
#     (under DESTDIR) may not be written by this user, or root was asked to
#     install from a build it does not own that is not built; status 3 where
#     root installs from another user's finished build, which it must not
#     build or configure (its files would be root's, and the user's next
#     `make` would fail on them); status 0 where the build may be brought up
#     to date first.
#   install-built.sh install BUILD_DIR PREFIX: installs the build into
#     PREFIX, stripped; what root wrote into another user's build on the way
#     (the install manifest, the manual pages made for PREFIX) is given back
#     to that user.
# The Makefile marks a build finished with BUILD_DIR/built.stamp.
set -uo pipefail
mode=$1 build=$2 prefix=$3

# The owner of BUILD_DIR, or of the checkout where there is no build yet.
build_owner() {
  if [ -e "$build" ]; then stat -c %u "$build"; else stat -c %u .; fi
}

# The nearest folder of PATH, or above it, that exists.
existing_folder() {
  local path=$1
  while [ ! -d "$path" ]; do path=$(dirname "$path"); done
  printf '%s\n' "$path"
}

check() {
  local target=${DESTDIR:-}$prefix folder
  for folder in "$target/bin" "$target/share/man/man1" "$target/share/doc"; do
    folder=$(existing_folder "$folder")
    if [ ! -w "$folder" ]; then
      echo "make install: $(id -un) may not write to $folder: install for yourself with" \
        "make install PREFIX=~/.local, or for everyone with sudo make install" >&2
      exit 1
    fi
  done
  [ "$(id -u)" -eq 0 ] && [ "$(build_owner)" -ne 0 ] || exit 0
  if [ ! -f "$build/built.stamp" ]; then
    echo "make install: $build is not built: run make as $(stat -c %U "$(existing_folder "$build")") first," \
      "then sudo make install" >&2
    exit 1
  fi
  exit 3
}

install() {
  local status=0 owner
  owner=$(build_owner)
  cmake --install "$build" --prefix "$prefix" --strip || status=$?
  if [ "$(id -u)" -eq 0 ] && [ "$owner" -ne 0 ]; then
    find "$build" -xdev -uid 0 -exec chown -h "$owner:$(stat -c %g "$build")" {} + || status=1
  fi
  exit $status
}

case $mode in
  check) check ;;
  install) install ;;
  *) echo "install-built.sh: unknown step $mode" >&2; exit 2 ;;
esac
