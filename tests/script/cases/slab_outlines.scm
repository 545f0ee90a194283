; Slab outlines as scripts give them: closed by a repeat of the first point,
; clockwise, or with a point given twice, each is the same 4 x 4 slab, whose
; solid on the default construction 0.25 thick holds 4 cubic metres. Outlines
; of no area and sizes no building can have are refused and add nothing.
(state (building) (حجم '(1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16)))
(بلاطة 0 0 0 5 0 '(0 0 4 0 4 4 0 4 0 0))
(building)
(إلغاء)
(بلاطة 0 0 0 5 0 '(0 0 0 4 4 4 4 0))
(building)
(إلغاء)
(بلاطة 0 0 0 5 0 '(0 0 4 0 4 4 4 4 0 4))
(building)
(إلغاء)
; A hole closed by a repeat is cut: 3.75.
(بلاطة 0 0 0 5 0 '(0 0 4 0 4 4 0 4 0 0) '(1 1 1 2 2 2 2 1 1 1))
(building)
(إلغاء)
(بلاطة 0 0 0 5 0 '(0 0 1 1 2 2 3 3))
(بلاطة 0 0 0 5 0 '(0 0 4 4 4 0 0 4))
(جدار 0 0 1 0 -3 '(0 0 5 0))
(جدار 0 0 1 0 (/ 1 0) '(0 0 5 0))
(building)
