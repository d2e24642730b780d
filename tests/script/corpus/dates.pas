program Dates;
function IsLeap(y: Integer): Boolean;
begin
  Result := ((y mod 4 = 0) and (y mod 100 <> 0)) or (y mod 400 = 0);
end;
function DaysIn(m, y: Integer): Integer;
begin
  case m of
    1, 3, 5, 7, 8, 10, 12: Result := 31;
    4, 6, 9, 11: Result := 30;
  else
    if IsLeap(y) then Result := 29 else Result := 28;
  end;
end;
function DayOfYear(d, m, y: Integer): Integer;
var i: Integer;
begin
  Result := d;
  for i := 1 to m - 1 do Result := Result + DaysIn(i, y);
end;
begin
  WriteLn(IsLeap(1900), IsLeap(2000), IsLeap(2024), IsLeap(2023));
  WriteLn(DayOfYear(31, 12, 2023), ' ', DayOfYear(31, 12, 2024), ' ', DayOfYear(1, 3, 2024));
end.
