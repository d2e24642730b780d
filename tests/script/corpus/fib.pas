program Fib;
function FibR(n: Integer): Integer;
begin
  if n < 2 then Result := n else Result := FibR(n - 1) + FibR(n - 2);
end;
function FibI(n: Integer): Int64;
var a, b, t: Int64; i: Integer;
begin
  a := 0; b := 1;
  for i := 1 to n do begin t := a + b; a := b; b := t; end;
  Result := a;
end;
var i: Integer;
begin
  for i := 0 to 15 do Write(FibR(i), ' ');
  WriteLn;
  WriteLn(FibI(50), ' ', FibI(90));
end.
