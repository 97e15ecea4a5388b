#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs them, a few at a time, starting
# from their seed corpus and their regression inputs. Prints each target's
# runs, coverage and findings; an input that breaks a target is kept under
# build/fuzz/findings/TARGET/ and the script fails.
#
#   fuzz/run.sh --fixed [TARGET...]    what the test command runs: every seed
#                                      and regression input, then a fixed
#                                      number of runs from a fixed seed, so
#                                      the same commit always gives the same
#                                      result; stops at a target's first finding
#   fuzz/run.sh SECONDS [TARGET...]    a campaign: SECONDS per target from a
#                                      fresh random seed, going on past each
#                                      finding; what it learns is kept in
#                                      build/fuzz/corpus/TARGET/ for the next
#   QUILL_FUZZ_JOBS=N                  fuzzers at once (default: the cores, at most 4)
#   QUILL_FUZZ_SEED=N                  the fixed run's seed (default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:?usage: fuzz/run.sh --fixed|SECONDS [TARGET...]}
shift
case $mode in
  --fixed) ;;
  *[!0-9]* | '') echo "usage: fuzz/run.sh --fixed|SECONDS [TARGET...]" >&2 && exit 2 ;;
esac
targets=("$@")
cores=$(nproc 2>/dev/null || echo 2)
jobs=${QUILL_FUZZ_JOBS:-$((cores < 4 ? cores : 4))}
seed=${QUILL_FUZZ_SEED:-1}
cxx=${QUILL_FUZZ_CXX:-clang++-14}

if ! command -v "$cxx" >/dev/null 2>&1 || ! "$cxx" -fsanitize=fuzzer -x c++ -o /dev/null - \
    <<<'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' 2>/dev/null; then
  echo "== fuzzing skipped: $cxx with libFuzzer is not installed"
  exit 0
fi

# The fixed run's build leaves out the deepest-stack measure, which moves
# from run to run and would steer the fuzzer differently each time; the
# campaigns keep it, in a build of their own.
build=build/fuzz
flags=-fsanitize=fuzzer-no-link
if [ "$mode" = --fixed ]; then
  build=build/fuzz-fixed
  flags="$flags -fno-sanitize-coverage=stack-depth"
fi
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILL_FUZZ=ON -DQUILL_TESTS=OFF -DQUILL_SANITIZE=ON -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target fuzz_targets -j "${QUILL_BUILD_JOBS:-$cores}" >/dev/null
if [ ${#targets[@]} -eq 0 ]; then  # every target fuzz/CMakeLists.txt builds
  for exe in "$build"/fuzz/fuzz_*; do targets+=("${exe##*/fuzz_}"); done
fi

# Each fuzzer's log and temporary files go to a fresh folder.
work=$(mktemp -d "${TMPDIR:-/tmp}/quill-fuzz-run.XXXXXX")
trap 'rm -rf "$work"' EXIT

max_len_of() {
  case $1 in
    quiz_file) echo 10000 ;;  # 50 entries of 181 bytes and some over
    *) echo 4096 ;;
  esac
}

# The fixed run's length per target: 15 to 20 s on one idle core of a
# 2020s machine, under the sanitizers.
fixed_runs_of() {
  case $1 in
    aiken_import) echo 200000 ;;
    csv_import) echo 10000 ;;
    gift_import) echo 200000 ;;
    key_decoder) echo 1000000 ;;
    score_log) echo 150000 ;;
    quiz_file) echo 15000 ;;
    tool_commands) echo 5000 ;;
    *) echo 20000 ;;
  esac
}

# The fixed run's fuzzers see the same addresses every time, where the
# system lets a process turn address randomisation off: some paths through
# the whole program under the sanitizers depend on where its memory lies.
fixed_layout=()
if [ "$mode" = --fixed ] && setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed_layout=(setarch "$(uname -m)" -R)
fi

# Every path handed to a fuzzer is absolute: a target works in a folder of
# its own (fuzz/run_folder.h).
root=$PWD
run_one() {
  local name=$1 dir=$work/$1
  mkdir -p "$dir/tmp" "build/fuzz/findings/$name"
  local seeds=("$root/fuzz/corpus/$name")
  [ -d fuzz/regressions/"$name" ] && seeds+=("$root/fuzz/regressions/$name")
  local options=(-max_len="$(max_len_of "$name")" -artifact_prefix="$root/build/fuzz/findings/$name/")
  if [ "$mode" = --fixed ]; then
    # The inputs named in sorted order, no corpus folder read or written,
    # and no mutation taken from the values the target compared (those hold
    # addresses, which move from run to run), so nothing but the commit
    # decides what runs.
    printf '%s' "$(find "${seeds[@]}" -type f | LC_ALL=C sort | paste -sd,)" >"$dir/seeds"  # no line break: it would end the last name
    options+=(-seed="$seed" -runs="$(fixed_runs_of "$name")" -use_cmp=0 -reload=0 -print_final_stats=1
      -seed_inputs=@"$dir/seeds")
  else
    mkdir -p "build/fuzz/corpus/$name"
    options+=(-max_total_time="$mode" -fork=1 -ignore_crashes=1 -print_final_stats=1
      "$root/build/fuzz/corpus/$name" "${seeds[@]}")
  fi
  touch "$dir/started"
  local start=$SECONDS
  TMPDIR=$dir/tmp ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "${fixed_layout[@]}" "$build"/fuzz/fuzz_"$name" "${options[@]}" >"$dir/log" 2>&1 && echo 0 >"$dir/status" || echo $? >"$dir/status"
  echo $((SECONDS - start)) >"$dir/seconds"
  # The fork mode counts coverage its own way: the kept corpus is run once
  # more in one process, for the figures a fixed run prints too.
  if [ "$mode" != --fixed ]; then
    TMPDIR=$dir/tmp "$build"/fuzz/fuzz_"$name" -runs=0 -max_len="$(max_len_of "$name")" \
      "$root/build/fuzz/corpus/$name" >"$dir/corpus.log" 2>&1 || true
  fi
}

if [ "$mode" = --fixed ]; then
  echo "== fuzzing ${#targets[@]} targets, a fixed number of runs each from seed $seed, $jobs at once"
else
  echo "== fuzzing ${#targets[@]} targets, $mode s each, $jobs at once"
fi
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
printf '%-14s %8s %12s %8s %8s %8s  %s\n' target seconds runs cov corpus findings result
for name in "${targets[@]}"; do
  dir=$work/$name
  status=$(cat "$dir/status")
  log=$dir/log
  find "build/fuzz/findings/$name" -type f -newer "$dir/started" | LC_ALL=C sort >"$dir/findings"
  found=$(wc -l <"$dir/findings")
  if [ "$mode" = --fixed ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    corpus=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  else  # the runs from the fork mode's last "#RUNS: cov: ..." line
    runs=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 | sed -E 's/^#([0-9]+):.*/\1/')
    cov=$(grep -o 'INITED cov: [0-9]*' "$dir/corpus.log" | tail -1 | cut -d' ' -f3)
    corpus=$(grep -o 'INITED cov: [0-9]* ft: [0-9]* corp: [0-9]*' "$dir/corpus.log" | tail -1 | cut -d' ' -f7)
  fi
  result=clean
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    result="FAILED (exit $status): $(head -1 "$dir/findings")"
    failed=1
    echo "---- $name" >&2
    grep -E 'ERROR|property broken|SUMMARY|^    #[0-9]' "$log" | head -30 >&2 || tail -30 "$log" >&2
  fi
  printf '%-14s %8s %12s %8s %8s %8s  %s\n' "$name" "$(cat "$dir/seconds")" "${runs:-?}" "${cov:-?}" \
    "${corpus:-?}" "$found" "$result"
done
if [ "$failed" -ne 0 ]; then
  echo "The inputs are in build/fuzz/findings/TARGET/. Once its fault is fixed, a finding is kept" \
    "as a regression by copying it to fuzz/regressions/TARGET/." >&2
fi
exit "$failed"
