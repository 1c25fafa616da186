#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Norvane
# need, and only those that are missing. Runs apt-get as root, through sudo
# otherwise.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkgconf
  # engine tests and benchmarks (the transfer benchmark makes btrfs and XFS
  # images to time copies that share their data)
  libgtest-dev libgmock-dev libbenchmark-dev btrfs-progs xfsprogs
  # command line
  libcli11-dev
  # desktop program and its tests (the offscreen and xcb platform plugins)
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  # reliability suite: hashes for the manifest, fault injection from
  # outside, mount namespaces and unprivileged runs
  libssl-dev strace util-linux
  # photo and video metadata (date taken), the run journal (finished ones
  # kept compressed)
  libexiv2-dev libavformat-dev libavutil-dev nlohmann-json3-dev zlib1g-dev
  # translations
  qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools
  # the Debian package and its checks
  dpkg-dev desktop-file-utils appstream lintian bash-completion groff-base
  # screenshots on a display server
  xvfb xauth
  # test fixtures and independent readers: videos, photo dates, HEIC and AVIF
  # pictures, file capabilities
  ffmpeg libimage-exiftool-perl libheif-examples libcap2-bin
  # imports from removable media: FAT and exFAT images, mounted through FUSE
  # where the kernel has no driver for them
  dosfstools exfatprogs fusefat exfat-fuse
  # month and weekday names of another language for the folder-name tests
  locales
)

run_as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    "$@"
  else
    sudo "$@"
  fi
}

# The folder-name tests check German month names against the system's own
# locale data; Debian installs no locale but C by default.
add_test_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "Adding the de_DE.UTF-8 locale"
    run_as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
  fi
}

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  add_test_locale
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
run_as_root apt-get update -q
run_as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
add_test_locale
