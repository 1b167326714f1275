#!/usr/bin/env bash
# Installs what is missing, builds, checks that a fresh machine would have
# everything the build used, starts a throwaway PostgreSQL cluster, a
# throwaway CUPS scheduler and a throwaway X display, and runs every test: the
# database tests on SQLite and on PostgreSQL, the printing tests through the
# scheduler's queues, the end-to-end tests on the X display; then stops them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
build=${QUILLMARK_BUILD_DIR:-build}
scripts/check-deps.py "$build"
scripts/check-layers.py "$build"

cluster=$(mktemp -d /tmp/quillmark-pg.XXXXXX)
xsession=$(mktemp -d /tmp/quillmark-x.XXXXXX)
cups=$(mktemp -d /tmp/quillmark-cups.XXXXXX)
trap 'scripts/pg-cluster.sh stop "$cluster"; scripts/x-session.sh stop "$xsession"; scripts/cups-server.sh stop "$cups"' EXIT
export QUILLMARK_TEST_PG=$(scripts/pg-cluster.sh start "$cluster")
export QUILLMARK_TEST_REQUIRE_PG=1
scripts/cups-server.sh start "$cups" >/dev/null
export QUILLMARK_TEST_CUPS=$cups
export QUILLMARK_TEST_REQUIRE_CUPS=1
export QUILLMARK_TEST_DISPLAY=$(scripts/x-session.sh start "$xsession")
export QUILLMARK_TEST_SCREEN=$xsession/Xvfb_screen0
export QT_QPA_PLATFORM=offscreen

jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600
