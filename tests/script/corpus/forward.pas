program ForwardDecl;
function IsEven(n: Integer): Boolean; forward;
function IsOdd(n: Integer): Boolean;
begin
  if n = 0 then Result := False else Result := IsEven(n - 1);
end;
function IsEven(n: Integer): Boolean;
begin
  if n = 0 then Result := True else Result := IsOdd(n - 1);
end;
var i: Integer;
begin
  for i := 0 to 9 do Write(IsEven(i), ' ');
  WriteLn;
  WriteLn(IsOdd(101));
end.
