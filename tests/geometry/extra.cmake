# Geometry: the fuzz target of the solid booleans. Its corpus (seed inputs and
# every finding, once fixed) replays in ctest.
kv_add_fuzzer(booleans
  SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/geometry/fuzz_booleans.cpp
  LIBS kv_geometry
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/geometry/corpus/booleans
  SHARDS 8)
# Inputs placed far from the origin (the "kvfr" prefix), replayed on their own.
add_test(NAME fuzz_replay_booleans_far COMMAND replay_booleans ${CMAKE_CURRENT_SOURCE_DIR}/geometry/corpus/booleans-far)
# Every input again with each step's results held to the combined surface's
# own checks (KV_FUZZ_COMBINE=1): every edge once each way, also with the
# vertices matched by position, and no triangle in line.
foreach(k RANGE 7)
  add_test(NAME fuzz_replay_booleans_strict_${k}
           COMMAND replay_booleans --shard ${k}/8 ${CMAKE_CURRENT_SOURCE_DIR}/geometry/corpus/booleans
                   ${CMAKE_CURRENT_SOURCE_DIR}/geometry/corpus/booleans-far)
  set_tests_properties(fuzz_replay_booleans_strict_${k} PROPERTIES ENVIRONMENT KV_FUZZ_COMBINE=1 COST 1000)
endforeach()
# Inputs whose results once held two vertex records at one position where the
# exact result is a manifold, or a face with no normal in doubles, replayed
# with the position checks too (KV_FUZZ_POSITIONS=1), so that each mended case
# stays mended.
set(kv_position_inputs
    17d93f82c9288eeef8450cbc1d620cac9bf11f36 20824e1aaaaeb12aa197fbf4b93f2bf6848903b8
    2b7fc9abda7bca61546e7015bf44ec6b317626b3 41dd7ceb9890c76b90913c2029ef8419bee278d7
    7393fbb35a68a964a8a322053805f52c774183c6 a41d26ce327fb8c4ba981425e40d2d9ee43a2196
    a8da09b95ee1da8ff98181a5f20c40f2a3147103 bcd2f00f11f2e96e1cab4a87f4687f6dcd4546d3
    ff5a04cfbe67ed84183240ae280f292e4df15e96 22cd23acd02b4e3341e12b8779248a6d6decfed6
    7cad4a15e508bfb3f081e310b7b4e31e1b178b76 eed66c4dce0db0d4214c6aa222161f658024f27f
    dc327eff9e9b2737d3af9c7f367edd280b4ecd44 2a3a7d6c819428539d3d756ed66479594ac822d4
    27f1266fbc9cb18f73800692a434579d0c7998bb 08f2edf03be8085987440821eaec530df96b3d14
    3868b310c4fb2a93c541047e8c3b410c74db1fe4 558001aa618a6e4c69a30b16c1642a414c2b6ea2
    045de10477aa384189ccc4dc741875cf6045cef7 0a65c1b6b9e5f8979e81cc335f542255d6002f96
    0b8b00f13b74723f4ef9f94f8876e6a508a48b56 0c73cf940f848ce3729fd213ef95f5a40ba6a10e
    10644f171d3430404e4ef9b2401a9b67a7a66dd2 114c18c39a816bb9d552460eaff5493be8cc8ff3
    19f8d9ae942b40827b427230113cfe63522c087e 3fc40e0df487d415077a836dedccba0cc907a5a9
    5107b7d96e24ce9c40c026b214ee33e6747bec77 53b408fe827caaad94a9b47942318385d67cc3d1
    773bbf42c154d4ee9505fa9d81ac004868a6c200 822c23178b265857b7142ba4a3d9a4599011a007
    8496d51b4f787e501823a98540f54abbf9a4c8e6 b05df07b3874dc55f786d4674a04b8b7e22f84c5
    b3d1b98e0fb6a43543cdcd209636d674251744e7 b3de94296d777cb691c7426ef2d426af26a68001
    b5460e2a9c087df8f6bdfcfdcd13f4a2c9fa2a99 ca6d89c25f188f1b332dba04e367728299bf0987
    ce6fd99d2ed4fbdc3d9bf7b37e0e09109c3d7b18 d1df0c0168e13562c4a0e8cdda06bbf1b439db80
    d2a0a6545f311731aa327435fcace2887b930b32 f2f109b8d2d0a9c22ff5e23aea8eaf90f0103f36
    66c37752d53effc1dfb5eb8b54fb74824aba83a4 6f6c693d02327e1efd12a9ac4c4650a006e03f48
    b72cdf9c3e5440df6191a43a444f8a5cf2ec01b8 d33a5941be6fd0a82ebfe9b0b21e99bc37c33f34
    d4e0b3a57f45091d03f81b0fbf49102e4cec7038 01ee9dde30cce4c0b502645ffc01ce7f451185d8
    46693422cab6f9d836b10b16ddb8f58ada241e41 5107986c5db66211f86b23c3551b389b8c5291d1
    9168481634d39fe7950b1220a33efe8a6a179c8a fd2479bc9a192b51c440e38bab59574088d53757
    05ce65e79b5be1ff47650e7446ccc3f69a8611ae 1f0991a29825e0a4748eb4b098667b9e95cef4f8
    59a26bd4c13f02ffe3aa9df53c4a41d86e6a296c 6d5d4ebe3c783bc2bc047b4c27efa975c092a9a6
    8ec29e60fb1b5c3961c6ced40cfabf182b90a702 c90a36db36ee5c9806f2346543b0caa909c56d0d
    288428c8bf7dcc9acef4176eb7188c8da4f59327 4451b265f551be79f5c6f9697a19247afaedbbcf
    52046a9112024f062fa18092659bb62b9531638c 83cfaa9ccfd13717aec592ce3d4418a207fb6b3d
    b3dbe773342975868ad5afdf2a38d65aa5899d9b 4709de779ba75ebe2141eeb6cf473c7d3017f7a9
    01b9552e4d01184ef9078238128928c451ae4018 5446ba8b888651be0a5c37c749b588b9bac01879
    66f5901f88af23fb12b65dfd371fc70ca318e3dc 6cda20a56159aa6ab490c3ae6e58a46fc42167d9
    8c6b11a5d0d80fc18b8a153bd85b0be960f58d0e fdf910aafa13648da9e9f5b4451eaf9ca0048c71
    475db330d3e4db404019cf02c62ee7d2393d0404-step12 a8231bee4bef96b23f50e09a690619c126903ef5
    2a3eb255003eb48cd109e459edc91e4cfde9ff17 1ab7fb5f03d9ee5d6025cc17b8f0a600351fa0ec
    81e6b05bc5f5e206141fc3387c253c20c9170c4b 26b580ebc022c7e8af31af76f06408ec65d43047
    02c9ea4d51aee7ea00983cfb86f0e68050b24aa1 6bcc1e42eabad7286745fa3409073c8683515097
    74902c626c9f17ba1d884faca6e121a1c4560851 d68b179a-step12
    28c2fbcf16b4ae173bc30550614531c0bc1cd504 51172581ee87ca99695ea935a0ac177f1d0918e3
    79b8a507ab28adabf61695877d96161e7a6cfa06 16ea8db1ce4f900bfabf90ee7a4614561c5eefa0
    dd6114cfee71ab3fc6fe7799e4c10a6bab2947c5 9f95acb5ee5183228de69feb461c3195534cd20b
    f6962f4b15d5eac7dc8d3922c70d97c01cae3a39 be968075dcdd421052f49faeb37d7cd37523863e
    e33885cab9b777b9ae5749123303a39e3e954b5b
    03683185545e3d1c3866c5a38ed26f4b4ae4b898 b44dd95e9e33163c94d3e94eeb0ef0e771a2d0d0
    f6831339063039bdb31858580ac32181492be809 8fde185a5499ca8b98dc6e3ca339e0b969e9b0d3
    641aec81e857215883ca181aac7b54d8eb24e19e 7dafa1c4a0a9992bf48fd62898bf3284037c8fb6
    b149700ea2fa417e1580bb6b718e915ce775ed10 5fea91039915ce0164eae6905ee4a8c9df820a31
    ec6a6601421eaed4eaa96a4d9dc86a14b0d6368b c47c8d826cccda7334dc9397e0a34922b5691d34
    78485d340f0c46300f8af1cd1a193c5e42ea5a6f
    2d2ad9acbf91345981bcae79992892fbfe2d907f)
list(TRANSFORM kv_position_inputs PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/geometry/corpus/booleans/crash-)
add_test(NAME fuzz_replay_booleans_positions COMMAND replay_booleans ${kv_position_inputs})
set_tests_properties(fuzz_replay_booleans_positions PROPERTIES
                     ENVIRONMENT "KV_FUZZ_COMBINE=1;KV_FUZZ_POSITIONS=1" COST 1000)
