;; --language 3
; The printer in French: booleans, characters and procedures.
#ص
#خ
#\space
#\newline
+
(fonction () 1)
(_ 1.5 "a\nb")
