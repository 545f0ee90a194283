; Booleans, copies, arrays, transforms, measures and attributes of solids.
(مكعب)
(متوج 1 1 1)
(إزاحة 0.5 0 0 '(2))
; The union appends the result; both operands stay in the list, empty.
(دمج '(1) '(2))
(حجم '(3))
(حجم '(1 2))
(مكعب 2)
(مكعب 1)
(إزاحة 1 1 1 '(5))
(طرح '(4) '(5))
(حجم '(6))
(مكعب 2)
(مكعب 2)
(إزاحة 1 0 0 '(8))
(تقاطع '(7) '(8))
(حجم '(9))
; Three references combine left to right; the intermediate is in no list.
(مكعب)
(مكعب)
(مكعب)
(إزاحة 1 0 0 '(11))
(إزاحة 2 0 0 '(12))
(دمج '(10) '(11) '(12))
(حجم '(13))
; A first reference that names no solid: nothing changes.
(دمج '(99) '(1))
(دمج 5)
; One reference alone answers its own index, appending nothing.
(دمج '(13))
(حجم '(14))
; Copies and the destruction of a solid.
(نسخ '(13 99 9))
(حجم '(14 15))
(تحطيم '(15))
(حجم '(15))
; Translation of a solid and of a point: the caller's list keeps its numbers.
(state p '((0 0 0) 14))
(state (move) (إزاحة 1 0 0 p))
(move)
(move)
p
(قبل (مركز '(14)))
; Scaling by 2 and 0: x by 2, y and z by 1.
(مكعب)
(تحاك 2 0 '(16))
(حجم '(16))
(مركز '(16))
; Rotation by 90 degrees about z turns (1 0 0) into (0 1 0).
(دوران 0 0 90 '((1 0 0)))
; Rotation about the line through two points.
(دوران '(0 0 0) '(0 0 1) 180 '((1 0 0)))
; Mirror images: x mirrored copy of solid 16; the source is removed.
(تناظر 1 0 0 1 '(16))
(حجم '(16 17))
(مركز '(17))
; Linear array: three along y, five apart.
(مكعب)
(صفيف 3 2 5 '(18))
(مركز '(20))
; A negative count makes no copies.
(صفيف -3 1 1 '(18))
(صفيف 3 1 1)
; Radial array about z, step 90, radii 2, of a cube centred at the origin.
(مكعب)
(إزاحة -0.5 -0.5 -0.5 '(21))
(شعاعي 4 3 90 2 '(21))
(مركز '(21))
(مركز '(22))
(مركز '(23))
(مركز '(24))
; Centroids of two solids: the last named solid's first.
(مركز '(21 22))
; Distances along a polyline; non-lists are skipped, an incomplete point ends it.
(مسافة '((0 0 0) (3 4 0) x (3 4 12)))
(مسافة '((0 0 0) (3 4 0) (1 2) (9 9 9)))
(مسافة '((1 1 1)))
; Paint, tag and texture answer the index list.
(صبغ 300 -5 '(21))
(تعيين -3 "name" '(21))
(تعيين 70 "x" '(21))
(مادة 9 '(21))
(حجم '())
(مساحة 'x)
