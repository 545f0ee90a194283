; A character that starts no datum ends the text.
(_ 1)
[ (_ 2)
