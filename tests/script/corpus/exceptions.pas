program Exceptions;
var
  i, z: Integer;
  log: string;
procedure Check(n: Integer);
begin
  if n < 0 then RaiseException(erCustomError, 'negative: ' + IntToStr(n));
  log := log + IntToStr(n) + ';';
end;
begin
  log := '';
  for i := 2 downto -2 do
    try
      Check(i);
    except
      log := log + '[' + ExceptionParam + ']';
    end;
  WriteLn(log);
  try
    try
      z := 0;
      i := 10 div z;
      WriteLn('unreachable');
    finally
      WriteLn('finally ran');
    end;
  except
    WriteLn('caught division');
  end;
  try
    raise Exception.Create('delphi style');
  except
    on E: Exception do WriteLn('on: ', E.Message);
  end;
  try
    try
      RaiseException(erCustomError, 'inner');
    except
      WriteLn('first handler');
      raise;
    end;
  except
    WriteLn('second handler: ', ExceptionParam);
  end;
  WriteLn('done');
end.
