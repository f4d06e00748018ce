#!/usr/bin/env bash
# Sets everything up, builds both targets and runs the demonstration.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh
bash scripts/demo.sh
