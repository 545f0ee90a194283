; Point-list makers add nothing to the document; they answer lists of (x y z).
(إهليلج 2 1 90 4)
(إهليلج)
(إهليلج 1 1 10 0)
(إهليلج 1 1 10 -2)
; The spline through three points with one step per span passes through them.
(خط '(0 0 0) '(1 1 0) '(2 0 0) 1)
; A point with fewer than three numbers is skipped.
(خط '(0 0 0) '(1 1) '(4 0 0) 1)
; Curves of the default nine-point patch: 2n + 1 curves of 2m + 1 points.
(state curves (لفيف 1 1))
(قبل (فضل (فضل curves)))
; Six point lists: a patch of two rows joined by straight lines.
(state six (لفيف '(0 0 0) '(1 0 0) '(2 0 0) '(0 1 0) '(1 1 0) '(2 1 0) 1 1))
(قبل six)
(state rows (إنكماش 1 1 0.5))
rows
