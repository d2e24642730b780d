program Loops;
var i, j, n, count: Integer;
begin
  n := 0;
  for i := 1 to 10 do
  begin
    if i = 3 then Continue;
    if i = 8 then Break;
    n := n + i;
  end;
  WriteLn(n);
  i := 0; count := 0;
  while i < 100 do
  begin
    i := i + 7;
    if i mod 2 = 0 then Continue;
    Inc(count);
  end;
  WriteLn(i, ' ', count);
  i := 1;
  repeat
    i := i * 3;
  until i > 1000;
  WriteLn(i);
  count := 0;
  for i := 10 downto 1 do
    for j := i to 10 do
      Inc(count);
  WriteLn(count);
  for i := 5 to 1 do WriteLn('never');
end.
