;; --language 4
; The printer in Spanish.
#ص
#خ
#\space
#\newline
+
(función () 1)
(_ 1.5)
