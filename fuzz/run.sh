#!/bin/sh
# Runs one fuzz target: fuzz/run.sh BUILD_DIR TARGET SECONDS. The corpus
# grows in BUILD_DIR/corpus/TARGET from the seeds in fuzz/seeds/TARGET; a
# crashing input lands in BUILD_DIR/artifacts/TARGET and the log in
# BUILD_DIR/fuzz_TARGET.log. Exits non-zero when the target found a fault.
#
# The run is forked (-fork=1): a fatal script error caught by the harness
# leaves what the interpreter was doing (the pending inline calls) where the
# real program would have ended, so a long run in one process slowly grows;
# each forked job starts afresh. Crashes, timeouts and running out of memory
# all still stop the run.
build=$1 target=$2 seconds=$3
seeds=$(dirname "$0")/seeds/$target
mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -fork=1 -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 -timeout=10 -rss_limit_mb=1024 -max_len=600 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target/" \
    "$build/corpus/$target" "$seeds" > "$build/fuzz_$target.log" 2>&1; then
  echo "fuzz_$target: $(grep '^#' "$build/fuzz_$target.log" | tail -1)"
else
  echo "fuzz_$target: FOUND A FAULT, see $build/fuzz_$target.log and $build/artifacts/$target/"
  exit 1
fi
