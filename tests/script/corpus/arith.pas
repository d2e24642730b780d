program Arith;
var
  a, b, i: Integer;
  n: Int64;
begin
  a := 17; b := 5;
  WriteLn(a + b, ' ', a - b, ' ', a * b, ' ', a div b, ' ', a mod b);
  WriteLn(-a div b, ' ', -a mod b, ' ', a div -b, ' ', a mod -b);
  WriteLn(a shl 3, ' ', a shr 2, ' ', a and b, ' ', a or b, ' ', a xor b);
  WriteLn(not a, ' ', -(-a), ' ', Abs(-a), ' ', Sqr(b));
  n := 1;
  for i := 1 to 20 do
    n := n * i;
  WriteLn(n);
  WriteLn(Odd(a), ' ', Odd(b + 1), ' ', Succ(a), ' ', Pred(b));
  WriteLn(2 + 3 * 4 - 6 div 2, ' ', (2 + 3) * (4 - 6) div 2);
end.
