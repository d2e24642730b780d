{ String building and scanning: appending, indexing characters, Copy, Pos, UpperCase. }
program Strings;
var
  s, t, u: String;
  i, n: Integer;
begin
  s := '';
  for i := 1 to 1000000 do
    s := s + IntToStr(i mod 10);
  n := 0;
  for i := 1 to Length(s) do
    if s[i] = '5' then
      n := n + 1;
  for i := 1 to 300000 do
    if Pos('9', Copy(s, i, 8)) > 0 then
      n := n + 1;
  t := '';
  for i := 1 to 200000 do
  begin
    u := 'item' + IntToStr(i) + ';';
    t := t + UpperCase(u);
  end;
  WriteLn(n, ' ', Length(t));
end.
