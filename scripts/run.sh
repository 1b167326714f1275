#!/usr/bin/env bash
# Installs what is missing, builds, and starts quillmark on the embedded
# SQLite default. A new data folder is filled with demo data first, so the
# program opens on real-looking notes. Data folder: $QUILLMARK_HOME, else
# ./demo-data beside the sources.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
build=${QUILLMARK_BUILD_DIR:-build}
data=${QUILLMARK_HOME:-$PWD/demo-data}
if [ ! -f "$data/SalesDB.db" ]; then
    "$build/src/cli/quillmark-cli" --data-dir "$data" init --demo
fi
exec "$build/src/app/quillmark" --data-dir "$data" "$@"
