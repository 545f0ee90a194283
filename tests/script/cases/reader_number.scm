; A number followed by a letter ends the text.
(_ 1)
12abc (_ 2)
