program Mixed;
type
  TInner = record Count: Integer; Tag: string; end;
  TOuter = record Name: string; Items: array[1..3] of TInner; end;
var
  o, p: TOuter;
  i, total: Integer;
  log: string;
procedure Fill(out r: TOuter; const n: string);
var k: Integer;
begin
  r.Name := n;
  for k := 1 to 3 do
  begin
    r.Items[k].Count := k * k;
    r.Items[k].Tag := n + IntToStr(k);
  end;
end;
function Safe(a, b: Integer): string;
begin
  Result := '?';
  try
    try
      Result := IntToStr(a div b);
    finally
      log := log + 'f';
    end;
  except
    Result := 'div0';
  end;
end;
begin
  Fill(o, 'x');
  p := o;
  p.Items[2].Count := 100;
  total := 0;
  for i := 1 to 3 do total := total + o.Items[i].Count;
  WriteLn(o.Name, ' ', total, ' ', o.Items[2].Count, ' ', p.Items[2].Count, ' ', p.Items[3].Tag);
  log := '';
  WriteLn(Safe(7, 2), ' ', Safe(1, 0), ' ', Safe(-9, 4), ' ', log);
  WriteLn('abc' = 'abc', ' ', 'abc' < 'abd', ' ', 'B' > 'A', ' ', 'Zeta' > 'alpha', ' ', '' < 'a');
end.
