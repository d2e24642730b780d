program Enums;
type
  TDay = (Mon, Tue, Wed, Thu, Fri, Sat, Sun);
  TWork = Mon..Fri;
var
  d: TDay;
  hours: array[TDay] of Integer;
  total: Integer;
  w: TWork;
begin
  for d := Mon to Sun do
    case d of
      Mon..Thu: hours[d] := 8;
      Fri: hours[d] := 6;
    else hours[d] := 0;
    end;
  total := 0;
  for d := Low(TDay) to High(TDay) do total := total + hours[d];
  WriteLn(total, ' ', Ord(Sun), ' ', Ord(Succ(Mon)), ' ', Ord(Pred(Sun)));
  w := Wed;
  WriteLn(Ord(w), ' ', w = Wed, ' ', w < Fri, ' ', Ord(High(TWork)));
  d := TDay(3);
  WriteLn(Ord(d), ' ', d = Thu);
end.
