program VarParams;
procedure Swap(var a, b: Integer);
var t: Integer;
begin
  t := a; a := b; b := t;
end;
procedure Append(var s: string; const x: string; n: Integer);
var i: Integer;
begin
  for i := 1 to n do s := s + x;
end;
procedure Bump(x: Integer);
begin
  x := x + 100;
  Write(x, ' ');
end;
var
  p, q: Integer;
  s: string;
  arr: array[1..3] of Integer;
begin
  p := 1; q := 2;
  Swap(p, q);
  WriteLn(p, ' ', q);
  s := '>';
  Append(s, 'ab', 3);
  WriteLn(s);
  Bump(p);
  WriteLn(p);
  arr[1] := 10; arr[3] := 30;
  Swap(arr[1], arr[3]);
  WriteLn(arr[1], ' ', arr[3]);
end.
