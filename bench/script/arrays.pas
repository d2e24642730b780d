{ Array work: a sieve over a dynamic array, insertion sort of a static array, sums of a matrix. }
program Arrays;
const
  N = 2000000;
  M = 3000;
var
  sieve: array of Boolean;
  data: array[1..3000] of Integer;
  grid: array[0..299, 0..299] of Integer;
  i, j, key, count, seed: Integer;
  total: Int64;
begin
  SetArrayLength(sieve, N + 1);
  for i := 2 to N do
    sieve[i] := True;
  i := 2;
  while i * i <= N do
  begin
    if sieve[i] then
    begin
      j := i * i;
      while j <= N do
      begin
        sieve[j] := False;
        j := j + i;
      end;
    end;
    i := i + 1;
  end;
  count := 0;
  for i := 2 to N do
    if sieve[i] then
      count := count + 1;
  seed := 12345;
  for i := 1 to M do
  begin
    seed := (seed * 1103 + 12849) mod 65536;
    data[i] := seed;
  end;
  for i := 2 to M do
  begin
    key := data[i];
    j := i - 1;
    while (j >= 1) and (data[j] > key) do
    begin
      data[j + 1] := data[j];
      j := j - 1;
    end;
    data[j + 1] := key;
  end;
  for i := 0 to 299 do
    for j := 0 to 299 do
      grid[i, j] := i * j mod 17;
  total := 0;
  for key := 1 to 20 do
    for i := 0 to 299 do
      for j := 0 to 299 do
        total := total + grid[i, j];
  WriteLn(count, ' ', data[1], ' ', data[M], ' ', total);
end.
