#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for the given seconds, a few
# at a time, starting from its seed corpus and its regression inputs.
# Prints each target's runs and coverage; an input that breaks a target is
# kept under build/fuzz/findings/ and the script fails.
#
#   fuzz/run.sh [SECONDS] [TARGET...]     (default 20 s, every target)
#   QUILL_FUZZ_JOBS=N                     fuzzers at once (default 4)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
targets=("$@")
jobs=${QUILL_FUZZ_JOBS:-4}
cxx=${QUILL_FUZZ_CXX:-clang++-14}

if ! command -v "$cxx" >/dev/null 2>&1 || ! "$cxx" -fsanitize=fuzzer -x c++ -o /dev/null - \
    <<<'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' 2>/dev/null; then
  echo "== fuzzing skipped: $cxx with libFuzzer is not installed"
  exit 0
fi

cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILL_FUZZ=ON -DQUILL_TESTS=OFF -DQUILL_SANITIZE=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build build/fuzz --target fuzz_targets -j "${QUILL_BUILD_JOBS:-6}" >/dev/null
if [ ${#targets[@]} -eq 0 ]; then  # every target fuzz/CMakeLists.txt builds
  for exe in build/fuzz/fuzz/fuzz_*; do targets+=("${exe##*/fuzz_}"); done
fi

# Each fuzzer's new inputs, logs and temporary files go to a fresh folder.
work=$(mktemp -d "${TMPDIR:-/tmp}/quill-fuzz-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p build/fuzz/findings

max_len_of() {
  case $1 in
    test_file) echo 10000 ;;  # 50 entries of 181 bytes and some over
    *) echo 4096 ;;
  esac
}

run_one() {
  local name=$1 dir=$work/$1
  mkdir -p "$dir/corpus" "$dir/tmp" "build/fuzz/findings/$name"
  local seeds=(fuzz/corpus/"$name")
  [ -d fuzz/regressions/"$name" ] && seeds+=(fuzz/regressions/"$name")
  TMPDIR=$dir/tmp ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    build/fuzz/fuzz/fuzz_"$name" -max_total_time="$seconds" -max_len="$(max_len_of "$name")" \
    -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$name/" "$dir/corpus" "${seeds[@]}" \
    >"$dir/log" 2>&1 && echo 0 >"$dir/status" || echo $? >"$dir/status"
}

echo "== fuzzing ${#targets[@]} targets, ${seconds} s each, $jobs at once"
running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=0
printf '%-14s %8s %12s %8s %8s  %s\n' target seconds runs cov corpus result
for name in "${targets[@]}"; do
  status=$(cat "$work/$name/status")
  log=$work/$name/log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  corpus=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  result=clean
  if [ "$status" -ne 0 ]; then
    result="FAILED (exit $status): $(ls -t build/fuzz/findings/"$name"/* 2>/dev/null | head -1)"
    failed=1
    echo "---- $name" >&2
    grep -E 'ERROR|property broken|SUMMARY|^    #[0-9]' "$log" | head -30 >&2 || tail -30 "$log" >&2
  fi
  printf '%-14s %8s %12s %8s %8s  %s\n' "$name" "$seconds" "${runs:-?}" "${cov:-?}" "${corpus:-?}" "$result"
done
if [ "$failed" -ne 0 ]; then
  echo "A finding is kept as a regression by copying it to fuzz/regressions/TARGET/." >&2
fi
exit "$failed"
