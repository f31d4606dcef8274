#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer, UBSan) and runs each
# for SECONDS (default 60) with WORKERS processes (default 2). Fails on any
# crash, sanitizer report, timeout or out-of-memory; the input that caused it
# is left in build-fuzz/artifacts/<harness>/, to be kept in fuzz/regressions/
# once the fault is mended. Prints the executions of each harness.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
workers=${WORKERS:-2}

bash scripts/setup.sh clang libclang-rt-14-dev
cmake --preset fuzz > /dev/null
cmake --build --preset fuzz

harnesses=(textio basic cpt_data cpt_result layering rjbasic soil_libraries soil_sample)
failed=()
printf '%-16s %12s %10s\n' harness executions 'exec/s'
for h in "${harnesses[@]}"; do
  corpus=build-fuzz/corpus/$h
  artifacts=build-fuzz/artifacts/$h
  log=build-fuzz/fuzz-$h.log
  mkdir -p "$corpus" "$artifacts"
  seeds=(fuzz/corpus/$h)
  [ -d fuzz/regressions/$h ] && seeds+=(fuzz/regressions/$h)
  status=0
  build-fuzz/fuzz/fuzz_$h -fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -dict=fuzz/korvane.dict \
    -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" > "$log" 2>&1 || status=$?
  # The last status line: "#N: cov: ... exec/s E ...".
  last=$(grep -E '^#[0-9]+: ' "$log" | tail -1 || true)
  runs=$(sed -E 's/^#([0-9]+):.*/\1/' <<< "$last")
  rate=$(sed -E 's/.*exec\/s ([0-9]+).*/\1/' <<< "$last")
  printf '%-16s %12s %10s\n' "$h" "${runs:-0}" "${rate:-0}"
  if [ "$status" -ne 0 ] || grep -qE 'ERROR: (libFuzzer|AddressSanitizer|UndefinedBehaviorSanitizer)|runtime error:' "$log"; then
    failed+=("$h")
    echo "--- $h failed (exit $status); the end of $log:"
    tail -40 "$log"
    ls -l "$artifacts"
  fi
done

if ((${#failed[@]})); then
  echo "fuzzing failed: ${failed[*]}"
  exit 1
fi
echo "fuzzing: ${#harnesses[@]} harnesses ran ${seconds} s each without a fault"
