{ Function calls: naive recursion, a small function in a loop, var parameters. }
program Calls;
var
  i, a, b: Integer;
  s: Int64;

function Fib(n: Integer): Integer;
begin
  if n < 2 then
    Result := n
  else
    Result := Fib(n - 1) + Fib(n - 2);
end;

function Mix(x, y: Integer): Integer;
begin
  Result := (x * 31 + y) mod 1000003;
end;

procedure Step(var p, q: Integer);
begin
  p := p + 1;
  q := q + p mod 3;
end;

begin
  s := Fib(30);
  a := 0;
  for i := 1 to 3000000 do
    a := Mix(a, i);
  b := 0;
  a := 0;
  for i := 1 to 2000000 do
    Step(a, b);
  WriteLn(s, ' ', a, ' ', b);
end.
