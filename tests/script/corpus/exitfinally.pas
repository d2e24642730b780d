program ExitFinally;
var log: string;
function Find(n: Integer): Integer;
var i: Integer;
begin
  Result := -1;
  try
    for i := 1 to 100 do
      if i * i >= n then
      begin
        Result := i;
        Exit;
      end;
  finally
    log := log + 'f' + IntToStr(Result) + ' ';
  end;
end;
function Early(b: Boolean): string;
begin
  Result := 'late';
  if b then Exit('early');
end;
begin
  log := '';
  WriteLn(Find(50), ' ', Find(1), ' ', Find(100000));
  WriteLn(log);
  WriteLn(Early(True), ' ', Early(False));
end.
