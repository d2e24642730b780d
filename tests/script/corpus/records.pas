program Records;
type
  TPerson = record
    Name: string;
    Age: Integer;
    Score: Double;
  end;
  TPeople = array[1..4] of TPerson;
var
  p: TPeople;
  i, j: Integer;
  t: TPerson;
procedure SetP(var x: TPerson; const n: string; a: Integer; s: Double);
begin
  x.Name := n; x.Age := a; x.Score := s;
end;
begin
  SetP(p[1], 'Ann', 31, 4.5);
  SetP(p[2], 'Bob', 25, 3.25);
  SetP(p[3], 'Cid', 40, 4.75);
  SetP(p[4], 'Dee', 19, 2.5);
  for i := 1 to 3 do
    for j := i + 1 to 4 do
      if p[j].Age < p[i].Age then
      begin
        t := p[i]; p[i] := p[j]; p[j] := t;
      end;
  for i := 1 to 4 do
    with p[i] do
      WriteLn(Name, ' ', Age, ' ', FloatToStr(Score));
  t := p[1]; t.Name := 'Changed';
  WriteLn(p[1].Name, ' ', t.Name);
end.
