# A line of exactly 32000 bytes parses; one of 32001 is too long; a long line
# with a fault far into it is shown as a window around the fault.
python3 -c '
print("a" * 32000)
print("b" * 32001)
print("c" * 500 + "{[:x}" + "d" * 500)
'
