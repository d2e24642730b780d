program Roman;
function ToRoman(n: Integer): string;
const
  V: array[1..13] of Integer = (1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1);
  S: array[1..13] of string = ('M', 'CM', 'D', 'CD', 'C', 'XC', 'L', 'XL', 'X', 'IX', 'V', 'IV', 'I');
var i: Integer;
begin
  Result := '';
  for i := 1 to 13 do
    while n >= V[i] do
    begin
      Result := Result + S[i];
      n := n - V[i];
    end;
end;
function FromRoman(const r: string): Integer;
var i, cur, next: Integer;
  function Val(c: Char): Integer;
  begin
    case c of
      'I': Result := 1; 'V': Result := 5; 'X': Result := 10; 'L': Result := 50;
      'C': Result := 100; 'D': Result := 500; 'M': Result := 1000;
    else Result := 0;
    end;
  end;
begin
  Result := 0;
  for i := 1 to Length(r) do
  begin
    cur := Val(r[i]);
    if i < Length(r) then next := Val(r[i + 1]) else next := 0;
    if cur < next then Result := Result - cur else Result := Result + cur;
  end;
end;
var n: Integer;
begin
  n := 1;
  while n < 4000 do
  begin
    Write(ToRoman(n), '=', FromRoman(ToRoman(n)), ' ');
    n := n * 3 + 1;
  end;
  WriteLn;
end.
