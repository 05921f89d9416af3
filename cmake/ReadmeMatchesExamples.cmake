# Fails when the README no longer shows what the example prints, or no longer holds the snippet's code.
# cmake -DREADME=... -DEXAMPLE=<program> -DSNIPPET=<source> -P ReadmeMatchesExamples.cmake

file(READ "${README}" readme)

# The output is the indented block after the line that introduces the example.
string(REGEX MATCH "\nThe example models[^\n]*\n\n((    [^\n]*\n|\n)+)" block "${readme}")
string(REGEX REPLACE "\n+$" "\n" shown "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n)    " "\\1" shown "${shown}")
execute_process(COMMAND "${EXAMPLE}" OUTPUT_VARIABLE printed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "The example failed with ${status}")
endif()
if(NOT shown STREQUAL printed)
    message(FATAL_ERROR "The README shows\n${shown}\nbut the example prints\n${printed}")
endif()

# The snippet is the code block, and the source from its `main` on.
string(REGEX MATCH "```cpp\n([^`]*)```" block "${readme}")
set(quoted "${CMAKE_MATCH_1}")
file(READ "${SNIPPET}" source)
string(FIND "${source}" "int main" start)
string(SUBSTRING "${source}" ${start} -1 source)
if(NOT quoted STREQUAL source)
    message(FATAL_ERROR "The README quotes\n${quoted}\nbut ${SNIPPET} holds\n${source}")
endif()
