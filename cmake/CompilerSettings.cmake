set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Stored values must come out bit for bit the same everywhere, so no fused multiply-add.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-semantic-interposition)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Unique symbols would keep the library from unloading.
    add_compile_options(-fno-gnu-unique)
    if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        # This release sees overlapping copies in plain string concatenation.
        add_compile_options(-Wno-restrict)
    endif()
endif()
if(VEXADIL_WERROR)
    add_compile_options(-Werror)
endif()
if(VEXADIL_SANITIZE)
    add_compile_options(-g1 -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_compile_definitions(_GLIBCXX_ASSERTIONS VEXADIL_SANITIZE)
    add_link_options(-fsanitize=address,undefined)
endif()
