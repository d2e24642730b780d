program CaseStr;
function Kind(const s: string): string;
begin
  if (s = 'apple') or (s = 'pear') then Result := 'fruit'
  else if s = 'carrot' then Result := 'vegetable'
  else Result := 'unknown';
end;
function Grade(n: Integer): Char;
begin
  case n of
    90..100: Result := 'A';
    80..89: Result := 'B';
    70..79: Result := 'C';
    0..69: Result := 'F';
  else
    Result := '?';
  end;
end;
function Sign(n: Integer): string;
begin
  case n of
    -1000..-1: Result := 'neg';
    0: Result := 'zero';
    1, 2, 3: Result := 'small';
  else
    Result := 'big';
  end;
end;
begin
  WriteLn(Kind('apple'), ' ', Kind('carrot'), ' ', Kind('stone'), ' ', Kind('pear'));
  WriteLn(Grade(95), Grade(85), Grade(70), Grade(12), Grade(101), Grade(-1));
  WriteLn(Sign(-5), ' ', Sign(0), ' ', Sign(2), ' ', Sign(3000));
end.
