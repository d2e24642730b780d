program Palindrome;
function Clean(const s: string): string;
var i: Integer; c: Char;
begin
  Result := '';
  for i := 1 to Length(s) do
  begin
    c := UpperCase(s[i])[1];
    if c in ['A'..'Z', '0'..'9'] then Result := Result + c;
  end;
end;
function IsPal(const s: string): Boolean;
var i, n: Integer;
begin
  n := Length(s);
  Result := True;
  for i := 1 to n div 2 do
    if s[i] <> s[n - i + 1] then
    begin
      Result := False;
      Exit;
    end;
end;
const
  Words: array[1..5] of string = ('Racecar', 'A man, a plan, a canal: Panama', 'hello', 'No lemon, no melon', 'abca');
var i: Integer;
begin
  for i := 1 to 5 do
    WriteLn(Clean(Words[i]), ' ', IsPal(Clean(Words[i])));
end.
