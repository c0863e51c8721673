# Shell functions the benchmark scripts share; sourced, not run.
#   measure CMD...              runs CMD under GNU time: "<wall s> <peak KiB> <CPU s>"
#   median N...                 the median of the numbers
#   kestrin_of BUILD            the kestrin binary of a build folder, or of a folder
#                               holding kestrin and its modules (kestrin-*.so) side by side
#   run_text_job KESTRIN JOB    prints JOB as a queue run onto "Print to PDF" in a
#                               scratch folder of its own (under $work); prints what
#                               measure prints; the PDF is left in $work/home/PDF
# The caller sets `work` to a scratch folder of its own.

measure() {
  /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$@" >/dev/null 2>&1
  awk '{printf "%s %s %.2f\n", $1, $2, $3 + $4}' "$work/time"
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

kestrin_of() {
  if [ -x "$1/src/spooler/kestrin" ]; then echo "$1/src/spooler/kestrin"; else echo "$1/kestrin"; fi
}

run_text_job() {
  rm -rf "$work/run" "$work/home"
  mkdir -p "$work/run/PRINT" "$work/home" "$work/runtime"
  chmod 700 "$work/runtime"  # a runtime folder of its own only when private: no other run shares its lock
  cp "$1" "$(dirname "$1")"/kestrin-*.so "$work/run/"
  cp "$2" "$work/run/PRINT/job.txt"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" \
    CUPS_SERVER="$work/no-cups.sock" LC_ALL=C QT_QPA_PLATFORM=offscreen \
    measure "$work/run/kestrin" x
}
