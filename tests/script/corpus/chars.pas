program Chars;
var c: Char; s: string; i, digits, letters: Integer;
begin
  s := '';
  for c := 'a' to 'j' do s := s + c;
  WriteLn(s, ' ', UpperCase(s));
  c := 'A'; Inc(c, 2); WriteLn(c, ' ', Ord(c), ' ', Succ(c), Pred(c));
  digits := 0; letters := 0;
  s := 'R2D2 and C3PO in 1977';
  for i := 1 to Length(s) do
    case s[i] of
      '0'..'9': Inc(digits);
      'a'..'z', 'A'..'Z': Inc(letters);
    end;
  WriteLn(digits, ' ', letters);
  WriteLn('a' < 'b', ' ', 'B' < 'a', ' ', 'abc' < 'abd', ' ', 'ab' < 'abc', ' ', 'Z' > 'Y');
end.
