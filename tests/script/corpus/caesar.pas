program Caesar;
function Shift(const s: string; k: Integer): string;
var i: Integer; c: Char;
begin
  Result := s;
  for i := 1 to Length(s) do
  begin
    c := s[i];
    if (c >= 'a') and (c <= 'z') then
      Result[i] := Chr((Ord(c) - Ord('a') + k + 26) mod 26 + Ord('a'))
    else if c in ['A'..'Z'] then
      StrSet(Chr((Ord(c) - 65 + k + 26) mod 26 + 65), i, Result);
  end;
end;
var e: string;
begin
  e := Shift('The Quick Brown Fox, jumps!', 3);
  WriteLn(e);
  WriteLn(Shift(e, -3));
  WriteLn(StrGet(e, 1), StrGet(e, 5));
end.
