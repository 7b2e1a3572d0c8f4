#!/usr/bin/env bash
# Runs a test in private network and process namespaces where only loopback exists: nothing it
# starts (a browser included) reaches beyond this machine, and nothing it starts outlives it
# (when the namespace's first process ends, the kernel ends every other one).
#   bash tests/support/run-in-private-network.sh COMMAND [ARGUMENTS...]
# As root (CI) it needs nothing more; another user runs it in a user namespace of their own.
set -euo pipefail
export PATH="$PATH:/usr/sbin:/sbin" # ip
as_user=()
if [ "$(id -u)" -ne 0 ]; then
  as_user=(--map-root-user)
fi
exec unshare "${as_user[@]}" --net --pid --fork --kill-child -- \
  bash -c 'ip link set lo up || exit 1; "$@"; status=$?; exit "$status"' run-in-private-network "$@"
