program Ackermann;
function Ack(m, n: Integer): Integer;
begin
  if m = 0 then Result := n + 1
  else if n = 0 then Result := Ack(m - 1, 1)
  else Result := Ack(m - 1, Ack(m, n - 1));
end;
var i: Integer;
begin
  for i := 0 to 5 do Write(Ack(2, i), ' ');
  WriteLn;
  WriteLn(Ack(3, 4));
end.
