program BSearch;
var
  a: array[0..99] of Integer;
  i: Integer;
function Find(x: Integer): Integer;
var lo, hi, mid: Integer;
begin
  lo := 0; hi := 99; Result := -1;
  while lo <= hi do
  begin
    mid := (lo + hi) div 2;
    if a[mid] = x then begin Result := mid; Exit; end
    else if a[mid] < x then lo := mid + 1
    else hi := mid - 1;
  end;
end;
begin
  for i := 0 to 99 do a[i] := i * 3 + 1;
  WriteLn(Find(1), ' ', Find(298), ' ', Find(150), ' ', Find(151), ' ', Find(0));
end.
