; A dot not followed by a delimiter.
(_ 1 .2)
(_ 4)
