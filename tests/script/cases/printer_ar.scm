;; --language 1
; The printer in Arabic.
#ص
#خ
#\space
#\newline
+
(دالة () 1)
(_ 1.5)
