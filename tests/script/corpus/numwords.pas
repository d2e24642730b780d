program NumWords;
const
  Ones: array[0..19] of string = ('zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven',
    'eight', 'nine', 'ten', 'eleven', 'twelve', 'thirteen', 'fourteen', 'fifteen', 'sixteen',
    'seventeen', 'eighteen', 'nineteen');
  Tens: array[2..9] of string = ('twenty', 'thirty', 'forty', 'fifty', 'sixty', 'seventy', 'eighty', 'ninety');
function Words(n: Integer): string;
begin
  if n < 20 then Result := Ones[n]
  else if n < 100 then
  begin
    Result := Tens[n div 10];
    if n mod 10 <> 0 then Result := Result + '-' + Ones[n mod 10];
  end
  else
  begin
    Result := Ones[n div 100] + ' hundred';
    if n mod 100 <> 0 then Result := Result + ' and ' + Words(n mod 100);
  end;
end;
begin
  WriteLn(Words(0), ', ', Words(13), ', ', Words(40), ', ', Words(99), ', ', Words(342), ', ', Words(900));
end.
