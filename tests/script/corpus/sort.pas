program Sort;
const N = 20;
type TArr = array[1..N] of Integer;
var
  a: TArr;
  i, seed: Integer;
procedure Bubble(var x: TArr);
var i, j, t: Integer; swapped: Boolean;
begin
  for i := N downto 2 do
  begin
    swapped := False;
    for j := 1 to i - 1 do
      if x[j] > x[j + 1] then
      begin
        t := x[j]; x[j] := x[j + 1]; x[j + 1] := t;
        swapped := True;
      end;
    if not swapped then Break;
  end;
end;
procedure Show(x: TArr);
var i: Integer;
begin
  for i := 1 to N do Write(x[i], ' ');
  WriteLn;
end;
begin
  seed := 7;
  for i := 1 to N do
  begin
    seed := (seed * 57 + 13) mod 101;
    a[i] := seed;
  end;
  Show(a);
  Bubble(a);
  Show(a);
end.
