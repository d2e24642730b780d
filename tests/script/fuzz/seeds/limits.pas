type R = record a: array[1..3] of String; s: set of Byte; end;
var x: R; d: array of R; i: Integer;
procedure P(var q: String); begin SetArrayLength(d, 1); q := q + 'x'; end;
begin
  SetArrayLength(d, 2); d[1] := x; with d[1] do begin a[2] := 'y'; s := [1..5]; end;
  P(d[1].a[2]); for i := 1 to 3 do if i in d[0].s then Break;
  while True do x.a[1] := x.a[1] + x.a[1];
end.
