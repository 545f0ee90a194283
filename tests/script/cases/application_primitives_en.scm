; Application primitives: settings, users, topics, record and legend lines,
; commands, the optimiser's variables and the placeholders, with English keywords.
; Snap and grid steps need three numbers.
(وثب 0.25 0.25 1)
(وثب 0.25 0.25)
(شبكة 1 2 3)
(شبكة 1 "2" 3)
; Browser mode: true for any number, a string is refused.
(متصفح 1)
(متصفح 2)
(متصفح "1")
; Refresh with and without a setting; zoom and commands always answer true.
(تجديد 1)
(تجديد)
(شمول)
(أمر 32)
(أمر "32")
; Progress: true for every number, even out of range.
(تقدم 50)
(تقدم 150)
(تقدم 'x)
; Viewer, server and page, user name: strings only.
(منظار "evince")
(منظار 1)
(خادوم "server.example" "/plugin/index.php")
(خادوم "server.example" 5)
(خادوم 5)
(إسم_مستخدم "Ann")
(إسم_مستخدم 'Ann)
; Users: a new name, the same name again, an empty name, a missing number.
(ربط_مستخدم "Bob" 0 -1 -1 -1)
(ربط_مستخدم "Bob" 0 -1 -1 -1)
(ربط_مستخدم "" 0 -1 -1 -1)
(ربط_مستخدم "Eve" 0 -1 -1)
; The new document has one user; Bob is the second.
(تحديث_مستخدم 1 3)
(تحديث_مستخدم 2 3)
(تحديث_مستخدم -1 3)
; Topics take two strings.
(موضوع "Walls" "Plaster")
(موضوع "Walls")
; Record lines: pairs of strings; a number in a pair stops with false.
(تسجيل "a" "1" "b" "2")
(تسجيل "a" "1" "b" 2)
(تسجيل)
; Legend lines: a number and a string per pair.
(مفتاح 1 "low" 2 "high")
(مفتاح 1 "low" "2" "high")
; The date of the solar record and the animation counter.
(state date (آن))
(عدد؟ (قبل date))
(عدد؟ (قبل (فضل date)))
(عدد؟ (قبل (فضل (فضل date))))
(فضل (فضل (فضل date)))
(if (< 0 (قبل (فضل date)) 13) 'month 'no-month)
(عداد)
; Variables: a new document has one variable 1.0; the index is clamped.
(متغير 0)
(متغير 1000)
(متغير)
; No chromosome in a new document: the empty list; the estimate is true.
(صبغي)
(تقدير 50)
(تقدير "x")
; Placeholders: model under its four names, fitness, and language (false).
(مجسم 1 2)
(model)
(maquette)
(maqueta)
(ملاءمة)
(لغة 1)
