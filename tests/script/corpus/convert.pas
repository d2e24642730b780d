program Convert;
var s: string; n: Integer;
begin
  n := StrToInt('123') + StrToInt('-23');
  WriteLn(n, ' ', IntToStr(n) + '!', ' ', StrToInt('abc', -1), ' ', StrToInt('77', -1), ' ', StrToIntDef('', 5));
  s := IntToStr(High(Integer));
  WriteLn(s, ' ', Length(s));
  try
    n := StrToInt('12x');
  except
    WriteLn('bad number');
  end;
  WriteLn(Ord('A'), ' ', Chr(97), ' ', Ord(True), ' ', Integer('0'), ' ', Char(66));
end.
