; A dotted tail not followed by ")": the list keeps what came before the
; dot, then reading goes on at the stray datum and stops at the ")".
(_ 1 . 2 3)
(_ 4)
