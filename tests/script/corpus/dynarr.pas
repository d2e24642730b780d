program DynArr;
var
  a: array of string;
  m: array of array of Integer;
  i, j, total: Integer;
begin
  SetArrayLength(a, 3);
  a[0] := 'zero'; a[1] := 'one'; a[2] := 'two';
  SetArrayLength(a, 5);
  a[4] := 'four';
  for i := 0 to GetArrayLength(a) - 1 do Write('[', a[i], ']');
  WriteLn;
  SetArrayLength(a, 2);
  WriteLn(Length(a), ' ', a[1]);
  SetArrayLength(m, 4);
  for i := 0 to 3 do
  begin
    SetArrayLength(m[i], i + 1);
    for j := 0 to i do m[i][j] := i * 10 + j;
  end;
  total := 0;
  for i := 0 to High(m) do
    for j := 0 to High(m[i]) do total := total + m[i, j];
  WriteLn(total, ' ', Length(m[3]));
end.
