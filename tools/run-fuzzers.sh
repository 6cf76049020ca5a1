#!/usr/bin/env bash
# Runs every reader's fuzz target briefly on its seed corpus (FUZZ_TARGETS names a few of them instead).
set -euo pipefail
build=$1
seconds=${2:-20}
for target in ${FUZZ_TARGETS:-fuzz_3ds fuzz_asc fuzz_assimp fuzz_ply fuzz_stl fuzz_obj}; do
  corpus=$(mktemp -d)
  cp fuzz/corpus/"${target#fuzz_}"/* "$corpus"/ 2>/dev/null || true
  echo "fuzzing $target for ${seconds}s"
  # An input that takes seconds is a hang. Findings go to the scratch folder: among them are
  # those of the child processes that read through the mesh library, which are refused files,
  # not faults; a fault of the target itself fails the run and stays there with its log.
  "$build/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -print_final_stats=0 \
    -artifact_prefix="$corpus/" "$corpus" >"$corpus.log" 2>&1 || { tail -50 "$corpus.log"; echo "in $corpus"; exit 1; }
  rm -rf "$corpus" "$corpus.log"
done
