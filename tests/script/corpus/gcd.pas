program Gcd;
function G(a, b: Integer): Integer;
begin
  while b <> 0 do
  begin
    Result := b;
    b := a mod b;
    a := Result;
  end;
  Result := a;
end;
function GR(a, b: Integer): Integer;
begin
  if b = 0 then Result := a else Result := GR(b, a mod b);
end;
var
  i, j, s: Integer;
begin
  s := 0;
  for i := 1 to 60 do
    for j := 1 to 60 do
      s := s + G(i, j);
  WriteLn(s, ' ', GR(1071, 462), ' ', G(270, 192));
end.
