program Collatz;
function Steps(n: Int64): Integer;
begin
  Result := 0;
  while n <> 1 do
  begin
    if n mod 2 = 0 then n := n div 2 else n := 3 * n + 1;
    Inc(Result);
  end;
end;
var i, best, bestN, s: Integer;
begin
  best := 0; bestN := 0;
  for i := 1 to 3000 do
  begin
    s := Steps(i);
    if s > best then begin best := s; bestN := i; end;
  end;
  WriteLn(bestN, ' ', best, ' ', Steps(27));
end.
