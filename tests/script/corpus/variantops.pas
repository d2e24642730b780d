program VariantOps;
var
  v, w: Variant;
  s: string;
  i: Integer;
  d: Double;
begin
  v := '150'; w := '3';
  v := v * w; s := v; WriteLn(s);
  v := '2'; w := '3';
  s := v + w; WriteLn(s);
  v := '2'; s := v + 1; WriteLn(s);
  v := 10; w := 4;
  s := v / w; WriteLn(s);
  s := v - w; WriteLn(s);
  v := 'abc'; s := v + 'def'; WriteLn(s);
  v := '42'; i := v; WriteLn(i + 1);
  v := 2.5; d := v; WriteLn(FloatToStr(d * 2));
  v := 7; WriteLn(v > 5, ' ', v = 7);
  v := True; WriteLn(v = True);
end.
