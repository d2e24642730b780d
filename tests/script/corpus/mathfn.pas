program MathFn;
var x: Double; i: Integer;
begin
  WriteLn(FloatToStr(Sqrt(16)), ' ', FloatToStr(Sqrt(2)));
  WriteLn(FloatToStr(Pi));
  for i := 0 to 4 do
  begin
    x := i * Pi / 4;
    Write(Round(Sin(x) * 10000), ' ', Round(Cos(x) * 10000), '; ');
  end;
  WriteLn;
  WriteLn(Round(Tan(Pi / 4) * 1000), ' ', Round(Exp(1) * 1000), ' ', Round(Ln(10) * 1000), ' ', Round(ArcTan(1) * 4000));
end.
