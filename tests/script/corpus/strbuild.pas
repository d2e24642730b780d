program StrBuild;
var
  s, line: string;
  i, j: Integer;
begin
  s := '';
  for i := 1 to 5 do
  begin
    line := '';
    for j := 1 to i do line := line + IntToStr(j);
    s := s + line + StringOfChar('.', 5 - i) + '|';
  end;
  WriteLn(s);
  s := '';
  for i := 1 to 2000 do s := s + Chr(Ord('a') + i mod 26);
  WriteLn(Length(s), ' ', Copy(s, 1, 30), ' ', Pos('xyz', s));
  Delete(s, 1, 1990);
  WriteLn(s);
end.
