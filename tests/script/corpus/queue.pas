program Queue;
type
  TItem = record Id: Integer; Label_: string; end;
var
  q: array of TItem;
  head, i: Integer;
  it: TItem;
procedure Enqueue(id: Integer; const lbl: string);
var n: Integer;
begin
  n := GetArrayLength(q);
  SetArrayLength(q, n + 1);
  q[n].Id := id;
  q[n].Label_ := lbl;
end;
begin
  for i := 1 to 5 do Enqueue(i * 11, 'item' + IntToStr(i));
  head := 0;
  while head < GetArrayLength(q) do
  begin
    it := q[head];
    Inc(head);
    Write(it.Id, ':', it.Label_, ' ');
    if it.Id = 22 then Enqueue(99, 'late');
  end;
  WriteLn;
  WriteLn(GetArrayLength(q));
end.
