; Ten million turns through if, cond, and, or, let and begin in bounded memory.
(state (spin n)
  (if (= n 0) 'done
    (condition ((< n 0) 'never)
      (else (and #ص (or #خ (allow ((m (- n 1))) (gather 0 (spin m)))))))))
(spin 10000000)
