#!/usr/bin/env bash
# Runs one fuzz harness under AFL++ for a given time (one process, nice 19).
#   fuzz/lauf.sh NAME MINUTEN [AUSGABE]
# NAME is one of vorpruefung reparieren einrichten duplikat signatur
# pruefseite; the harness fuzz_NAME must be built in build-fuzz (README.md).
# The seeds are the public test PDFs (ZELTO_TESTDATEN, < 100 KB each), the PDFs
# the tests left in build/pdfpruefung and fuzz/funde (< 64 KB each), and the
# crafted inputs of the bounds probe in ZELTO_FUZZ_SAAT (< 1 MB each; made by
# `ZELTO_SAAT=DIR build/bench/grenzen/bench_grenzen`); findings land in
# AUSGABE/NAME/default/{crashes,hangs}. An input that takes more than 800 MB
# (resident, or allocated) is a finding as well.
set -euo pipefail
quelle=$(cd "$(dirname "$0")/.." && pwd)
name=${1:?NAME}
minuten=${2:?MINUTEN}
ausgabe=${3:-$quelle/build-fuzz/lauf}
programm=$quelle/build-fuzz/fuzz/fuzz_$name
[[ -x $programm ]] || { echo "fuzz: $programm fehlt (README.md)" >&2; exit 2; }
testdaten=${ZELTO_TESTDATEN:-$quelle/../shared/testdata}

saat=$ausgabe/saat-$name
rm -rf "$saat"
mkdir -p "$saat"
i=0
while IFS= read -r -d '' f; do
  cp "$f" "$saat/$(printf '%03d' $i).pdf"
  i=$((i + 1))
done < <(find "$testdaten" -iname '*.pdf' -size -100k -print0 2>/dev/null
         find "$quelle/build/pdfpruefung" "$quelle/fuzz/funde" -iname '*.pdf' -size -64k -print0 2>/dev/null
         [[ -n ${ZELTO_FUZZ_SAAT:-} ]] && find "$ZELTO_FUZZ_SAAT" -iname '*.pdf' -size -1024k -print0 2>/dev/null)
(( i > 0 )) || { echo "fuzz: keine Saat gefunden" >&2; exit 2; }

# A second call with the same NAME continues the run in AUSGABE/NAME.
export AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1 AFL_NO_AFFINITY=1 AFL_AUTORESUME=1
# Memory is bounded as the program must bound it: beyond 800 MB resident
# (checked by the sanitizer's own thread) or 800 MB allocated, or on an
# allocation the allocator cannot serve, the run aborts and AFL++ keeps the
# input as a crash, instead of the allocation failing quietly into a caught
# exception.
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=0:rss_limit_mb=800:malloc_limit_mb=800
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=0
# ZELTO_FUZZ_KERNE (a taskset CPU list, e.g. 5-7) keeps all runs on a few
# cores of a shared machine.
binden=()
[[ -n ${ZELTO_FUZZ_KERNE:-} ]] && binden=(taskset -c "$ZELTO_FUZZ_KERNE")
# A fixed time limit of 3 s per input: with "3000+" AFL++ derives the limit from
# the seeds' times (a few hundred ms), and a run at nice 19 on a busy machine
# then stalls on inputs that merely wait for the CPU and saves them as hangs.
# Seeds that exceed the limit are skipped either way.
exec "${binden[@]}" nice -n 19 afl-fuzz -i "$saat" -o "$ausgabe/$name" -m none -t 3000 -V $((minuten * 60)) \
  -x "$quelle/fuzz/pdf.dict" -- "$programm" @@
