; A string that never ends.
(_ 1)
"abc