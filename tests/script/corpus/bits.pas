program Bits;
function PopCount(x: Cardinal): Integer;
begin
  Result := 0;
  while x <> 0 do
  begin
    Result := Result + Integer(x and 1);
    x := x shr 1;
  end;
end;
function ToBin(x: Integer; width: Integer): string;
var i: Integer;
begin
  Result := '';
  for i := width - 1 downto 0 do
    if (x shr i) and 1 = 1 then Result := Result + '1' else Result := Result + '0';
end;
var i: Integer;
begin
  for i := 0 to 8 do Write(PopCount(i), ' ');
  WriteLn;
  WriteLn(ToBin(5, 8), ' ', ToBin(200, 8), ' ', ToBin(255 xor 170, 8));
  WriteLn($FF, ' ', $10 + 1, ' ', 1 shl 10, ' ', PopCount(4294967295));
end.
