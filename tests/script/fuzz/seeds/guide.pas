var n: Integer; v: Variant;
begin
  n := StrToInt(Wizard_wizardFld1, 0) * 2;
  v := Master_tblCurrent5; v := v * n;
  if TableType = '' then TableType := 'Master';
  Wizard_wizardFld1 := IntToStr(n) + ';' + Copy(v, 1, 3);
  try RaiseException(erCustomError, 'x') except Wizard_wizardFld1 := Wizard_wizardFld1 + ExceptionParam end;
end.
