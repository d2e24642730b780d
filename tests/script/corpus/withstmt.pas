program WithStmt;
type
  TPoint = record X, Y: Integer; end;
  TRect = record TopLeft, BottomRight: TPoint; Name: string; end;
var
  r: TRect;
  area: Integer;
begin
  with r do
  begin
    Name := 'box';
    with TopLeft do begin X := 1; Y := 2; end;
    BottomRight.X := 11;
    BottomRight.Y := 7;
  end;
  with r.BottomRight, r do
    area := (X - TopLeft.X) * (Y - TopLeft.Y);
  WriteLn(r.Name, ' ', area, ' ', r.TopLeft.X + r.BottomRight.Y);
end.
