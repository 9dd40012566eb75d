#!/usr/bin/env bash
# run.sh WORKDIR: installs the pinned client library into WORKDIR (once per lock file) and runs
# the conformance test there. standin_run sets the stand-in's address and key.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=${1:?usage: run.sh WORKDIR}
mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$here/conformance.test.mjs" "$work/"
cd "$work"
if ! cmp -s package-lock.json node_modules/.installed-lock 2>/dev/null; then
  # A machine that cannot reach or trust the npm registry cannot run this test at all: report it
  # as skipped (ctest's SKIP_RETURN_CODE) rather than as a failure of the stand-in.
  if ! npm ci --no-audit --no-fund --loglevel=error 2>npm-error.log; then
    cat npm-error.log >&2
    if grep -qE 'ENOTFOUND|ECONNREFUSED|ECONNRESET|ETIMEDOUT|EAI_AGAIN|CERT|certificate' npm-error.log; then
      echo "npm registry unreachable here: conformance test skipped" >&2
      exit 77
    fi
    exit 1
  fi
  cp package-lock.json node_modules/.installed-lock
fi
exec node --test conformance.test.mjs
