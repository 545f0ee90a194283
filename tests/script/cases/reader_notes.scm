; Reader notes that let reading go on: each gives the empty list, which is
; evaluated (note 1017) and printed, or a datum read despite the note.
#t
(_ 1 #\spade)
(_ #\ab)
"ok"
; a symbol followed by "[" gives the empty list, and "[" itself ends the text
a[
