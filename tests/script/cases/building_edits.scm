; Walls, slabs, openings, posts, floors, cameras and dimensions inserted by
; script through undoable transactions, then undone, redone, selected and
; removed. Every edit regenerates the building's solids, so the volume of the
; solid list shows what the model holds.
(state (building) (حجم '(1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16)))
(building)
; A wall 5 long, 3 high, of the default construction 0.25 thick.
(جدار 0 0 1 0 3 '(0 0 5 0))
(building)
; Six values in a flat run; no group 7, no floor -1, no composite 99: false.
(جدار 0 0 1 0 3 0 0 5 0)
(جدار 7 0 1 0 3 '(0 0 5 0))
(جدار 0 -1 1 0 3 '(0 0 5 0))
(جدار 0 0 1 99 3 '(0 0 5 0))
(building)
(إلغاء)
(building)
(إعادة)
(building)
; A triangular slab of 12.5 square metres.
(بلاطة 0 0 0 5 0 '(0 0 5 0 5 5))
(building)
; A two-point outline and a self-crossing one: false, nothing added.
(بلاطة 0 0 0 5 0 '(0 0 5 0))
(بلاطة 0 0 0 5 0 '(0 0 1 1 1 0 0 1))
(building)
(إلغاء)
(building)
; The fresh document's own elements hold ids 0 to 5: the wall is 6.
(فتحة 0 0 0 6 1 2 1 1 0)
; Id 5 is no wall.
(فتحة 0 0 0 5 1 2 1 1 0)
(عمود 0 0 0 3 1 1)
(> (building) 3.5)
(إلغاء)
(إلغاء)
(building)
(طابق 0 3 1 100)
(طابق 0 3 1 100)
(مصورة 0 '(10 10 2 0 0 1))
(مصورة 0 '(1 1 1 1 1 1))
(بعد 0 0 0.5 0 0 5 0)
(رمز 0 0 1 8 2 2)
(مسار 0 0 1 1 '(0 0 1 1 2 0))
(إنارة 0 '(1 1 2.5))
(واجهة 0 '(0 -5 5 -5))
(building)
; Selection by name and by attribute; a number is no text.
(اختيار "wall")
(اختيار 5)
(انتقاء "+" "group" "name" "*" "")
(ترك)
; Removal: no id, an unknown id (skipped: alone it removes nothing), a repeated id.
(حذف)
(حذف 999999)
(حذف 6 999999)
(building)
(حذف 6 6)
(building)
(إلغاء)
(building)
(إعادة)
(building)
