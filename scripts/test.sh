#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL cluster and
# runs every test, the database tests on SQLite and on PostgreSQL; then stops
# the cluster.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
build=${QUILLMARK_BUILD_DIR:-build}

cluster=$(mktemp -d /tmp/quillmark-pg.XXXXXX)
trap 'scripts/pg-cluster.sh stop "$cluster"' EXIT
export QUILLMARK_TEST_PG=$(scripts/pg-cluster.sh start "$cluster")
export QUILLMARK_TEST_REQUIRE_PG=1
export QT_QPA_PLATFORM=offscreen

jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600
