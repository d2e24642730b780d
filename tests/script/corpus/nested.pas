program Nested;
function Outer(n: Integer): Integer;
var acc: Integer;
  procedure Add(k: Integer);
    procedure Twice;
    begin
      acc := acc + 2 * k;
    end;
  begin
    if k > 0 then
    begin
      Twice;
      Add(k - 1);
    end;
  end;
begin
  acc := 0;
  Add(n);
  Result := acc;
end;
var i: Integer;
begin
  for i := 0 to 5 do Write(Outer(i), ' ');
  WriteLn;
end.
