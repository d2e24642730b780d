-- String building and scanning: appending, indexing characters, sub, find, upper.
local parts = {}
for i = 1, 1000000 do
  parts[#parts + 1] = tostring(i % 10)
end
local s = table.concat(parts)
local n = 0
for i = 1, #s do
  if s:sub(i, i) == '5' then
    n = n + 1
  end
end
for i = 1, 300000 do
  if string.find(s:sub(i, i + 7), '9', 1, true) then
    n = n + 1
  end
end
local t = {}
for i = 1, 200000 do
  local u = 'item' .. tostring(i) .. ';'
  t[#t + 1] = string.upper(u)
end
print(n .. ' ' .. #table.concat(t))
