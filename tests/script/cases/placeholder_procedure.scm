; The placeholder model procedure of a new document has the empty list as its
; only body expression: calling it yields the empty list and writes no note,
; in any keyword language.
(عرف مجسم (دالة () ()))(state model (function () ()))(retiens maquette (fonction () ()))(reten maqueta (función () ()))
(مجسم)
(model)
(maquette)
(maqueta)
; An empty list among other body expressions is still evaluated as written.
(state (noisy) () 1)
(noisy)
