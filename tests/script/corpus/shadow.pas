program Shadow;
var x: Integer;
procedure P;
var x: Integer;
begin
  x := 5;
  WriteLn('local ', x);
end;
function Left(const s: string; n: Integer): string;
begin
  Result := '<' + Copy(s, 1, n) + '>';
end;
begin
  x := 1;
  P;
  WriteLn('global ', x);
  WriteLn(Left('abcdef', 2));
end.
