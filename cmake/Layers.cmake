# The layers of src/ and what each may use: one table for the build, which
# makes a library of each layer that sees only these folders, and for
# scripts/check_include_layers.cmake, which checks every #include against it.
#
# QUILL_LAYERS: the layers, each a folder of src/. QUILL_LAYER_USES_<layer>:
# the layers whose headers it may include besides its own (the whole list,
# not only the nearest). The program's layers run in one order; the host
# platform is used only by the program's entry, and the teacher's tool uses
# the formats of the test files and the records but nothing of the
# program's screen, menu or shell, which in turn cannot reach the tool; the
# tool's database stores (tool/db) know nothing of its commands.
set(QUILL_LAYERS common platform platform/host screen messages menu quiz/file quiz/run shell tool/db tool)

set(QUILL_LAYER_USES_common "")
set(QUILL_LAYER_USES_platform common)
set(QUILL_LAYER_USES_platform/host common platform)
set(QUILL_LAYER_USES_screen common platform)
set(QUILL_LAYER_USES_messages common platform screen)
set(QUILL_LAYER_USES_menu common platform screen messages)
set(QUILL_LAYER_USES_quiz/file common platform screen messages menu)
set(QUILL_LAYER_USES_quiz/run common platform screen messages menu quiz/file)
set(QUILL_LAYER_USES_shell common platform platform/host screen messages menu quiz/file quiz/run)
set(QUILL_LAYER_USES_tool/db common platform quiz/file quiz/run)
set(QUILL_LAYER_USES_tool common platform quiz/file quiz/run tool/db)
