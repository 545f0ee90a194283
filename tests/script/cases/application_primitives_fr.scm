;; --language 4
; Every application primitive bound under its name, called once from a
; procedure defined with the French keywords; the results print in the
; interface language.
(retiens (all)
  (_ (وثب 0.25 0.25 1) (شبكة 1 2 3) (متصفح 1) (تجديد 1) (شمول) (أمر 32) (تقدم 50)
     (منظار "evince") (خادوم "server.example" "/plugin/index.php") (إسم_مستخدم "Ann")
     (ربط_مستخدم "Bob" 0 -1 -1 -1) (تحديث_مستخدم 0 3) (موضوع "Walls" "Plaster")
     (تسجيل "a" "1") (مفتاح 1 "low") (عدد؟ (قبل (آن))) (عداد) (متغير 1) (صبغي) (تقدير 1)
     (مجسم) (model) (maquette) (maqueta) (ملاءمة) (لغة)))
(all)
; Refused arguments answer false.
((fonction () (_ (وثب 1 2) (ربط_مستخدم "Bob" 0 -1 -1 -1) (تسجيل "a" 1) (لغة))))
