#!/bin/sh
# Runs one libFuzzer harness built by `make fuzz` for SECONDS seconds:
#   scripts/run-fuzz.sh NAME SECONDS [more libFuzzer options]
# NAME is a program of build-fuzz/bin (emf_fuzz, wmf_fuzz, imaging_fuzz,
# form_fuzz, reclist_fuzz, strings_fuzz). Its seeds (tests/fixtures/...) are
# copied into a scratch corpus under build-fuzz/corpus/NAME, which the run
# grows; crashes, leaks and timeouts land in build-fuzz/artifacts/NAME/.
# The repository itself is never written. Run one harness at a time.
set -eu

usage() {
  echo "usage: $0 NAME SECONDS [libFuzzer options...]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
name=$1
seconds=$2
shift 2

root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_FUZZ_BUILD:-$root/build-fuzz}
bin=$build/bin/$name
fixtures=$root/tests/fixtures
[ -x "$bin" ] || { echo "$bin is missing: run 'make fuzz' first" >&2; exit 1; }

# Seed folders and file patterns per harness; the inputs that once failed
# are seeds too.
case $name in
  emf_fuzz) seeds="fuzz-seeds/emf malformed/*.emf"; max_len=16384 ;;
  wmf_fuzz) seeds="fuzz-seeds/wmf malformed/*.wmf"; max_len=16384 ;;
  imaging_fuzz) seeds="fuzz-seeds/imaging malformed/*.bmp malformed/*.dib malformed/*.ico malformed/*.cur malformed/*.png malformed/*.jpg"; max_len=65536 ;;
  form_fuzz) seeds="fuzz-seeds/form"; max_len=4096 ;;
  reclist_fuzz) seeds="fuzz-seeds/reclist"; max_len=4096 ;;
  strings_fuzz) seeds="fuzz-seeds/strings"; max_len=4096 ;;
  *) echo "unknown harness '$name'" >&2; usage ;;
esac
seeds="$seeds fuzz-regressions/${name%_fuzz}"

corpus=$build/corpus/$name
artifacts=$build/artifacts/$name
mkdir -p "$corpus" "$artifacts"
for s in $seeds; do
  for f in $fixtures/$s; do
    if [ -d "$f" ]; then
      find "$f" -type f ! -name '*.py' -exec cp -n {} "$corpus/" \;
    elif [ -f "$f" ]; then
      cp -n "$f" "$corpus/"
    fi
  done
done

exec "$bin" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" "$corpus"
