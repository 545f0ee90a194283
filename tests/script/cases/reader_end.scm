; The end of the text is a delimiter, and a final comment is no error.
(_ 1)
42
-7
sym ; a comment at the very end