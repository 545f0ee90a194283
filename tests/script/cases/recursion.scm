; Non-tail recursion 10,000 calls deep works; runaway recursion writes a note
; and yields the empty list; the next expression runs normally.
(state (build n) (if (= n 0) (_ 0) (ثنائي n (build (- n 1)))))
(state (len l) (if (منعدم؟ l) 0 (+ 1 (len (فضل l)))))
(len (build 10000))
(state (runaway n) (+ 1 (runaway n)))
(runaway 1)
(state (tree n) (+ (tree n) (tree n)))
(tree 1)
(+ 1 1)
