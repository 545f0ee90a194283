; Resolution counts and profile lengths that would make millions of faces, or
; checks growing with the square of a profile's length, are lowered or refused
; so that every builder call ends within seconds.
; A dome of 256 x 256 (five minutes before), a shell and a terrain of the
; largest counts.
(قبة 1 0.1 256)
(حجم '(1))
(صدفة 1000000000 1000000000)
(تضاريس 1000000000 1000000000 0.1 '((0 0 1) (5 5 3) (10 0 2)))
; Smoothing and intermediate profiles of a loft multiply its points.
(متسق 1024 1024 (_ 0 0 0 1 0 0 1 1 0 0 1 0) (_ 0 0 1 1 0 1 1 1 1 0 1 1) (_ 0 0 2 1 0 2 1 1 2 0 1 2))
(باثق 1 1024 (_ 0 0 10 0 10 10 0 10))
; An outline of 9000 points is refused: the extrusion appends its stand-in
; box, the slab is not inserted.
(state (circle n i acc) (if (= i n) acc (circle n (+ i 1) (ثنائي (* 10 (جتا (/ (* 360 i) n))) (ثنائي (* 10 (جيب (/ (* 360 i) n))) acc)))))
(state c (circle 9000 0 (_ 0 0)))
(باثق 1 1 c)
(حجم '(6))
(بلاطة 0 0 0 1 0 c)
