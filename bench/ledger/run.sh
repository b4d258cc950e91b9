#!/usr/bin/env bash
# Ledger benchmark of the local finance service: 100,000 transactions in one household, the
# ledger's page requests timed over HTTP against GET /api/health in the same run; then the
# planning reads and stream detection (planning-bench.mts).
# Environment: ROWS (transactions, default 100000), REQUESTS (timed requests per case, default
# 200), KEEP_DB (a path: keep the built database there).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
tsx=$repo/service/node_modules/.bin/tsx
if [[ ! -x $tsx ]]; then
    echo "bench/ledger: run 'npm ci' in service/ first (needs $tsx)" >&2
    exit 2
fi
# Both run to the end; the exit status is the worse of the two (1: a target missed).
status=0
"$tsx" "$here/ledger-bench.mts" "$@" || status=$?
# Recurring streams, forecast, net-worth history and insights over the same number of rows.
planning=0
"$tsx" "$here/planning-bench.mts" "$@" || planning=$?
if ((planning > status)); then status=$planning; fi
# The export of the whole ledger (time and memory) and a bulk change of 1,000 transactions.
detail=0
"$tsx" "$here/detail-bench.mts" "$@" || detail=$?
if ((detail > status)); then status=$detail; fi
# Report months, a month's insights and its PDF over the same number of rows.
reports=0
"$tsx" "$here/reports-bench.mts" "$@" || reports=$?
if ((reports > status)); then status=$reports; fi
# A 50,000-row bank file imported into a manual account of 100,000 transactions (time and memory).
imports=0
"$tsx" "$here/import-bench.mts" "$@" || imports=$?
if ((imports > status)); then status=$imports; fi
# The notifications list and unread count at 10,000 notifications, and the live feed to 100 sockets.
notifications=0
"$tsx" "$here/notifications-bench.mts" "$@" || notifications=$?
if ((notifications > status)); then status=$notifications; fi
# The staff console's users list, audit log and system health at 10,000 users and 100,000 audit entries.
admin=0
"$tsx" "$here/admin-bench.mts" "$@" || admin=$?
if ((admin > status)); then status=$admin; fi
exit "$status"
