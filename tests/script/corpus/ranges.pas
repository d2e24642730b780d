program Ranges;
var
  b: Byte;
  si: ShortInt;
  w: Word;
  sm: SmallInt;
  c: Cardinal;
  i: Integer;
  l: Longint;
begin
  b := 255; WriteLn(b, ' ', High(Byte), ' ', Low(Byte));
  si := -128; WriteLn(si, ' ', High(ShortInt));
  w := 65535; WriteLn(w, ' ', High(Word));
  sm := -32768; WriteLn(sm, ' ', High(SmallInt));
  c := 4000000000; WriteLn(c);
  i := -2147483647; l := 2147483647; WriteLn(i, ' ', l, ' ', High(Integer), ' ', Low(Longint));
  b := 200; i := b + b; WriteLn(i);
  w := 1000; l := w * w; WriteLn(l);
  WriteLn(Byte(300), ' ', ShortInt(200), ' ', Word(70000), ' ', SmallInt(40000));
end.
