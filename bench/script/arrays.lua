-- Array work: a sieve, insertion sort, sums of a matrix.
local N = 2000000
local M = 3000
local sieve = {}
for i = 0, N do sieve[i] = false end
for i = 2, N do sieve[i] = true end
local i = 2
while i * i <= N do
  if sieve[i] then
    local j = i * i
    while j <= N do
      sieve[j] = false
      j = j + i
    end
  end
  i = i + 1
end
local count = 0
for i = 2, N do
  if sieve[i] then count = count + 1 end
end
local data = {}
local seed = 12345
for i = 1, M do
  seed = (seed * 1103 + 12849) % 65536
  data[i] = seed
end
for i = 2, M do
  local key = data[i]
  local j = i - 1
  while j >= 1 and data[j] > key do
    data[j + 1] = data[j]
    j = j - 1
  end
  data[j + 1] = key
end
local grid = {}
for i = 0, 299 do
  local row = {}
  grid[i] = row
  for j = 0, 299 do row[j] = i * j % 17 end
end
local total = 0
for key = 1, 20 do
  for i = 0, 299 do
    local row = grid[i]
    for j = 0, 299 do total = total + row[j] end
  end
end
print(count .. ' ' .. data[1] .. ' ' .. data[M] .. ' ' .. total)
