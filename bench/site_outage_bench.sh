#!/usr/bin/env bash
# The outage at full size: the site's print server (tests/e2e/site) stopped for
# OUTAGE seconds while WORKSTATIONS workstations each print JOBS jobs through it, each
# host starting Kestrin again after a failed run. Prints the counts: jobs printed
# once, lost (of them in "Print to PDF" and still waiting), printed more than once.
#
#   bench/site_outage_bench.sh [KESTRIN [WORKSTATIONS JOBS OUTAGE]]   (root)
#
# KESTRIN defaults to build/src/spooler/kestrin; 20 workstations x 50 jobs, 10 s.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kestrin=${1:-$root/build/src/spooler/kestrin}
exec "$root/tests/e2e/site/site_outage_test.sh" "$kestrin" "${2:-20}" "${3:-50}" "${4:-10}"
