program Reals;
var
  x, y: Double;
  r: Real;
  e: Extended;
  i: Integer;
begin
  x := 10 / 4;
  y := 1 / 3;
  r := 2.5;
  WriteLn(FloatToStr(x), ' ', FloatToStr(y), ' ', FloatToStr(r * 2));
  WriteLn(FloatToStr(1e20), ' ', FloatToStr(1.5e-7), ' ', FloatToStr(123456.789));
  WriteLn(FloatToStr(Int(7.9)), ' ', FloatToStr(Int(-7.9)), ' ', FloatToStr(Frac(2.25)));
  WriteLn(Round(2.5), ' ', Round(3.5), ' ', Round(-2.5), ' ', Round(2.51), ' ', Trunc(9.99), ' ', Trunc(-9.99));
  WriteLn(x:0:3, ' ', y:8:4, ' ', r:0:0);
  e := 0;
  for i := 1 to 10 do e := e + 0.1;
  WriteLn(FloatToStr(e), ' ', Round(e * 100));
  WriteLn(FloatToStr(StrToFloat('3.75') * 2), ' ', FloatToStr(Abs(-1.25)), ' ', FloatToStr(Sqr(1.5)));
  x := 7; WriteLn(FloatToStr(x / 2), ' ', x > 6.5, ' ', x = 7);
end.
