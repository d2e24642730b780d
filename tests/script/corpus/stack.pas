program Stack;
var
  st: array[1..100] of Integer;
  top: Integer;
procedure Push(x: Integer);
begin
  Inc(top);
  st[top] := x;
end;
function Pop: Integer;
begin
  Result := st[top];
  Dec(top);
end;
function Eval(const e: string): Integer;
var i, a, b: Integer; c: Char;
begin
  top := 0;
  for i := 1 to Length(e) do
  begin
    c := e[i];
    if c in ['0'..'9'] then Push(Ord(c) - Ord('0'))
    else if c <> ' ' then
    begin
      b := Pop; a := Pop;
      case c of
        '+': Push(a + b);
        '-': Push(a - b);
        '*': Push(a * b);
        '/': Push(a div b);
      end;
    end;
  end;
  Result := Pop;
end;
begin
  WriteLn(Eval('3 4 + 2 *'), ' ', Eval('9 3 / 5 -'), ' ', Eval('1 2 3 4 5 + + + +'));
end.
