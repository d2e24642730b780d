program Hanoi;
var moves: Integer; log: string;
procedure Move(n: Integer; src, dst, via: Char);
begin
  if n = 0 then Exit;
  Move(n - 1, src, via, dst);
  Inc(moves);
  if moves <= 7 then log := log + src + '>' + dst + ' ';
  Move(n - 1, via, dst, src);
end;
begin
  moves := 0; log := '';
  Move(3, 'A', 'C', 'B');
  WriteLn(log, moves);
  moves := 0;
  Move(12, 'A', 'C', 'B');
  WriteLn(moves);
end.
