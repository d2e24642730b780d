{ Numeric loops: integer arithmetic, a real accumulator, nested loops with a condition. }
program Loops;
var
  i, j, k: Integer;
  s: Int64;
  x: Double;
begin
  s := 0;
  for i := 1 to 20000000 do
    s := s + (i mod 7) * 3 - (i div 5000);
  x := 0;
  for i := 1 to 5000000 do
    x := x + i / 3;
  k := 0;
  for i := 1 to 3000 do
    for j := 1 to 1000 do
      if (i + j) mod 3 = 0 then
        k := k + 1;
  WriteLn(s, ' ', Round(x), ' ', k);
end.
