program TypedConst;
const
  Max = 5;
  Greeting = 'Hi';
  Names: array[1..3] of string = ('Ann', 'Bob', 'Cid');
  Primes: array[0..4] of Integer = (2, 3, 5, 7, 11);
  Limit = Max * 2 + 1;
var
  i, s: Integer;
begin
  s := 0;
  for i := 0 to 4 do s := s + Primes[i];
  WriteLn(s, ' ', Limit, ' ', Greeting + ', ' + Names[2]);
  for i := Low(Names) to High(Names) do Write(Names[i], Length(Names[i]));
  WriteLn;
end.
