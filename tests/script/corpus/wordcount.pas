program WordCount;
var
  text, w: string;
  i, words, longest: Integer;
  inWord: Boolean;
begin
  text := '  the quick  brown fox jumps over the lazy dog  ';
  words := 0; longest := 0; inWord := False; w := '';
  for i := 1 to Length(text) do
  begin
    if text[i] <> ' ' then
    begin
      if not inWord then begin Inc(words); inWord := True; w := ''; end;
      w := w + text[i];
      if Length(w) > longest then longest := Length(w);
    end
    else
      inWord := False;
  end;
  WriteLn(words, ' ', longest, ' ', w);
end.
