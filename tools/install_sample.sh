#!/usr/bin/env bash
# The README's first command. On a fresh Debian machine, run as root from anywhere:
#   1. installs the packages the build needs that are missing (apt-get);
#   2. configures and builds the project in build/ (Release), which lays out the sample
#      installation build/sample: trovaxen and libkorvane.so, recordtool and libvelmora.so, and
#      KORVANE/ whose CHANNEL.DAT names channel 1 (libvelmora.so) and channel 2 (libtinsark.so),
#      each channel directory holding its engine and the sample data;
#   3. validates examples/typical.xml through channel 1 with trovaxen in build/sample and shows
#      its console output and its CSV log, build/sample/typical.csv.
# JOBS sets the number of parallel build jobs (the processor count by default).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# The same packages as .ci/run.
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libexpat1-dev libyajl-dev python3 locales)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if ((EUID != 0)); then
    echo "install_sample.sh: missing packages: ${missing[*]}; run it as root to install them" >&2
    exit 1
  fi
  echo "== installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

echo "== building in build/"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "${JOBS:-$(nproc)}"

echo
echo "== trovaxen 1 examples/typical.xml typical.csv 4   (in build/sample)"
cd build/sample
./trovaxen 1 "$root/examples/typical.xml" typical.csv 4
echo
echo "== build/sample/typical.csv: FacilityId, PatientId, record, field, type, message number, text"
cat typical.csv
