#!/usr/bin/env bash
# Fails when a C++ source of the project is not laid out as .clang-format says;
# `clang-format -i FILE` lays it out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh clang-format
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "formatting: every source as .clang-format lays it out"
