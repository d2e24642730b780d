#!/usr/bin/env bash
# Differential test of the script engine: every corpus program runs through "vellumix-tool script"
# and, when the Free Pascal compiler is on PATH, is compiled with fpc -Mdelphi (plus the vxshim unit
# standing in for the dialect's own routines) and run; the printed outputs must be equal. Without
# fpc the engine's output is compared with the output fpc gave before (corpus/NAME.expected).
# Usage: differential.sh TOOL CORPUS_DIR SHIM_DIR WORK_DIR [--update-expected]
set -u
tool=$1 corpus=$2 shim=$3 work=$4 update=${5:-}
mkdir -p "$work"
rm -rf "${work:?}"/*
# Program copies apart from the units, so a program named like a unit (variants.pas) is no unit.
mkdir -p "$work/units" "$work/prog"
failures=0
checked=0
have_fpc=0
if command -v fpc >/dev/null 2>&1; then
  have_fpc=1
  if ! (cd "$work" && fpc -Mdelphi -O1 -v0 -FU"$work/units" "$shim/vxshim.pas" >"$work/shim.log" 2>&1); then
    echo "cannot compile the shim unit:"; cat "$work/shim.log"; exit 1
  fi
else
  echo "fpc not found: comparing with the recorded outputs"
fi
for src in "$corpus"/*.pas; do
  name=$(basename "$src" .pas)
  got=$("$tool" script "$src" 2>"$work/$name.engine.err")
  rc=$?
  if [ $rc -ne 0 ]; then
    echo "FAIL $name: engine exit code $rc: $(cat "$work/$name.engine.err")"
    failures=$((failures + 1))
    continue
  fi
  if [ $have_fpc -eq 1 ]; then
    # The dialect's array routines become Free Pascal's; the shim unit joins the uses clause.
    sed -e 's/\bSetArrayLength(/SetLength(/g' -e 's/\bGetArrayLength(/Length(/g' "$src" |
      awk 'BEGIN { done = 0 } { print } !done && tolower($0) ~ /^program / { print "uses vxshim;"; done = 1 }' \
        >"$work/prog/$name.pas"
    if ! (cd "$work/prog" && fpc -Mdelphi -O1 -v0 -Fu"$work/units" -FU"$work/prog" -FE"$work/prog" "$work/prog/$name.pas" \
            >"$work/$name.fpc.log" 2>&1); then
      echo "FAIL $name: fpc cannot compile it:"; cat "$work/$name.fpc.log"
      failures=$((failures + 1))
      continue
    fi
    want=$("$work/prog/$name")
    if [ "$update" = "--update-expected" ]; then
      printf '%s\n' "$want" >"$corpus/$name.expected"
    fi
  elif [ -f "$corpus/$name.expected" ]; then
    want=$(cat "$corpus/$name.expected")
  else
    echo "SKIP $name: no fpc and no recorded output"
    continue
  fi
  checked=$((checked + 1))
  if [ "$got" != "$want" ]; then
    echo "FAIL $name: outputs differ"
    diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") | head -20
    failures=$((failures + 1))
  fi
done
echo "$checked programs compared, $failures failed"
[ $failures -eq 0 ]
