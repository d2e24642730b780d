#!/usr/bin/env bash
# The "script" and "formula" commands of vellumix-tool: variables printed back, exit codes, messages.
# Usage: tool_cli.sh TOOL WORK_DIR
set -u
tool=$1 work=$2
mkdir -p "$work"
failures=0
check() { # name expected actual
  if [ "$2" != "$3" ]; then
    echo "FAIL $1"; echo "  expected: $(printf '%q' "$2")"; echo "  actual:   $(printf '%q' "$3")"
    failures=$((failures + 1))
  fi
}

cat >"$work/ok.pas" <<'PAS'
begin
  WriteLn('running');
  Wizard_b := Wizard_a + '!';
  Wizard_a := '';
end.
PAS
out=$("$tool" script "$work/ok.pas" --var Wizard_a=7 --var Wizard_b=x --var TableType=Master 2>"$work/err"); rc=$?
check "ok: exit code" 0 "$rc"
check "ok: output and variables in order" $'running\nWizard_a=\nWizard_b=7!\nTableType=Master' "$out"
check "ok: nothing on stderr" "" "$(cat "$work/err")"

cat >"$work/fail.pas" <<'PAS'
var i: Integer;
begin
  A := 'before';
  i := 0;
  i := 1 div i;
  A := 'after';
end.
PAS
out=$("$tool" script "$work/fail.pas" --var A=start 2>"$work/err"); rc=$?
check "run error: exit code" 1 "$rc"
check "run error: variables as they stand" "A=before" "$out"
check "run error: message" "Runtime error (line 5): Division by zero" "$(cat "$work/err")"

printf 'begin A := ; end.' >"$work/bad.pas"
out=$("$tool" script "$work/bad.pas" --var A=kept 2>"$work/err"); rc=$?
check "compile error: exit code" 1 "$rc"
check "compile error: variables kept" "A=kept" "$out"
grep -q '^Compile error (1:' "$work/err" || { echo "FAIL compile error: message $(cat "$work/err")"; failures=$((failures + 1)); }

"$tool" script >/dev/null 2>&1; check "no file: exit code" 2 "$?"
"$tool" script "$work/ok.pas" --var novalue >/dev/null 2>&1; check "bad --var: exit code" 2 "$?"
"$tool" script "$work/ok.pas" --steps x >/dev/null 2>&1; check "bad --steps: exit code" 2 "$?"
"$tool" script "$work/missing.pas" >/dev/null 2>&1; check "missing file: exit code" 1 "$?"

printf 'begin while True do ; end.' >"$work/loop.pas"
"$tool" script "$work/loop.pas" --steps 1000 >/dev/null 2>"$work/err"; rc=$?
check "step budget: exit code" 1 "$rc"
grep -q 'step budget exhausted' "$work/err" || { echo "FAIL step budget: message"; failures=$((failures + 1)); }

out=$("$tool" formula '=Master.tblCurrent5*Wizard.wizardFld2' --var Master.tblCurrent5=150 --var Wizard.wizardFld2=3)
check "formula: expression" "450" "$out"
out=$("$tool" formula '[Master.tblCurrent3]-[Wizard.wizardFld1]' --var Master.tblCurrent3=A12 --var Wizard.wizardFld1=40)
check "formula: template" "A12-40" "$out"
out=$("$tool" formula '=Master.tblCurrent5*1.5' --var Master.tblCurrent5=150)
check "formula: failed expression is empty" "" "$out"

[ $failures -eq 0 ] && echo "all tool checks passed"
[ $failures -eq 0 ]
