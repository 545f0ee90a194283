; A list never closed ends the text.
(_ 1)
(_ 2
