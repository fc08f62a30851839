#!/usr/bin/env bash
# Builds the test modules of the hosts into the folder given.
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
out=$1
mkdir -p "$out"
build() {
  local name=$1
  shift
  clang-14 --target=wasm32 -O2 -nostdlib -Wl,--no-entry -Wl,--allow-undefined "$@" \
    "$here/about.c" -o "$out/$name.wasm"
}
build core-abi3 -DABOUT='"{\"abi\":3}"'
build core-strange -DABOUT='"{\"abi\":4}"' -DSTRANGE
build core-high -DABOUT='"{\"abi\":4,\"engine_version\":\"0.1.0\",\"schema_version\":1}"' -DHIGH \
  -Wl,--initial-memory=2147614720
build report-other -DABOUT='"{\"abi\":1,\"module\":\"core\"}"'
build report-good -DABOUT='"{\"abi\":1,\"module\":\"report\"}"'
