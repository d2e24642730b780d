program Primes;
var
  sieve: array of Boolean;
  i, j, count, last: Integer;
begin
  SetArrayLength(sieve, 10001);
  for i := 2 to 10000 do sieve[i] := True;
  for i := 2 to 100 do
    if sieve[i] then
    begin
      j := i * i;
      while j <= 10000 do
      begin
        sieve[j] := False;
        j := j + i;
      end;
    end;
  count := 0; last := 0;
  for i := 2 to 10000 do
    if sieve[i] then
    begin
      Inc(count);
      last := i;
      if count <= 10 then Write(i, ' ');
    end;
  WriteLn;
  WriteLn(count, ' ', last, ' ', GetArrayLength(sieve));
end.
