program QuickSort;
var
  a: array of Integer;
  i, seed, n: Integer;
procedure QSort(lo, hi: Integer);
var i, j, p, t: Integer;
begin
  i := lo; j := hi; p := a[(lo + hi) div 2];
  repeat
    while a[i] < p do Inc(i);
    while a[j] > p do Dec(j);
    if i <= j then
    begin
      t := a[i]; a[i] := a[j]; a[j] := t;
      Inc(i); Dec(j);
    end;
  until i > j;
  if lo < j then QSort(lo, j);
  if i < hi then QSort(i, hi);
end;
begin
  n := 500;
  SetArrayLength(a, n);
  seed := 1;
  for i := 0 to n - 1 do
  begin
    seed := (seed * 1103 + 12345) mod 32768;
    a[i] := seed mod 1000;
  end;
  QSort(0, n - 1);
  for i := 0 to 9 do Write(a[i], ' ');
  WriteLn;
  for i := 1 to n - 1 do
    if a[i - 1] > a[i] then WriteLn('unsorted at ', i);
  WriteLn(a[n - 1], ' ', High(a), ' ', Low(a));
end.
