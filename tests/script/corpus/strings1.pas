program Strings1;
var
  s, t: string;
  i: Integer;
begin
  s := 'Hello, World';
  WriteLn(Length(s), ' ', UpperCase(s), ' ', LowerCase(s));
  WriteLn(Copy(s, 1, 5), '|', Copy(s, 8, 100), '|', Copy(s, 0, 2), '|', Copy(s, 20, 2), '|');
  WriteLn(Pos('World', s), ' ', Pos('x', s), ' ', Pos('l', s));
  t := s; Delete(t, 6, 7); WriteLn(t);
  t := s; Insert(' there', t, 6); WriteLn(t);
  t := '';
  for i := Length(s) downto 1 do t := t + s[i];
  WriteLn(t);
  WriteLn('[', Trim('   padded  '), ']', Trim(''), '.');
  s[1] := 'J'; WriteLn(s);
  WriteLn(StringOfChar('=', 10), Replicate('-', 3), Left('abcdef', 3));
  WriteLn('quote''s', ' ', #72#105, ' ', 'a' + #33);
end.
