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
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.installed-lock
fi
exec node --test conformance.test.mjs
