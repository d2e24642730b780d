-- Numeric loops: integer arithmetic, a real accumulator, nested loops with a condition.
local s = 0
for i = 1, 20000000 do
  s = s + (i % 7) * 3 - (i // 5000)
end
local x = 0.0
for i = 1, 5000000 do
  x = x + i / 3
end
local k = 0
for i = 1, 3000 do
  for j = 1, 1000 do
    if (i + j) % 3 == 0 then
      k = k + 1
    end
  end
end
print(s .. ' ' .. math.floor(x + 0.5) .. ' ' .. k)
