#!/usr/bin/env bash
# Makes the user guide's pictures (docs/images) from the real screens on the demo database, in a
# real X server. Run after scripts/test.sh has built everything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
mkdir -p "$root/docs/images"
export PAIRLOOM_SCREENSHOT_DIR="$root/docs/images" PAIRLOOM_TEST_DATA="$root/tests"
# db-restored.png needs a throwaway cluster that may be restarted (PAIRLOOM_TEST_PG_URI and
# PAIRLOOM_TEST_PG_CTL, as scripts/test.sh exports them); without one app_tst_serverrestart skips.
for test in app_tst_matingcycle app_tst_guidescreenshots app_tst_serverrestart; do
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$build/tests/app/$test" >/dev/null
done
echo "Wrote the pictures to $root/docs/images"
