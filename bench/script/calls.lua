-- Function calls: naive recursion, a small function in a loop, "var" parameters as returned pairs.
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local function mix(x, y)
  return (x * 31 + y) % 1000003
end
local function step(p, q)
  p = p + 1
  q = q + p % 3
  return p, q
end
local s = fib(30)
local a = 0
for i = 1, 3000000 do a = mix(a, i) end
local b = 0
a = 0
for i = 1, 2000000 do a, b = step(a, b) end
print(s .. ' ' .. a .. ' ' .. b)
