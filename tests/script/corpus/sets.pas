program Sets;
type TDigits = set of 0..9;
var
  s, t: TDigits;
  i: Integer;
  c: Char;
  vowels: Integer;
const Text = 'Programming in Pascal is fun';
begin
  s := [1, 3, 5, 7, 9];
  t := [0..4];
  for i := 0 to 9 do
    if i in s + t then Write(i);
  WriteLn;
  for i := 0 to 9 do
    if i in s * t then Write(i);
  WriteLn;
  for i := 0 to 9 do
    if i in s - t then Write(i);
  WriteLn;
  WriteLn(s = [9, 7, 5, 3, 1], ' ', [1, 3] <= s, ' ', s >= [2]);
  vowels := 0;
  for i := 1 to Length(Text) do
  begin
    c := Text[i];
    if c in ['a', 'e', 'i', 'o', 'u', 'A', 'E', 'I', 'O', 'U'] then Inc(vowels);
  end;
  WriteLn(vowels);
end.
