# Script mode (cmake -P): writes OUTPUT, a C++ source holding the bytes of
# FILES ('|'-separated) as string literals, which compilers parse far faster
# than long initialiser lists.
string(REPLACE "|" ";" files "${FILES}")
set(body "// Generated at build time; do not edit.\n#include <cstddef>\n#include <span>\n\nnamespace embedded {\n")
set(index 0)
string(REPEAT "[0-9a-f]" 128 line_pattern)
set(accessors "")
foreach(file IN LISTS files)
  file(READ ${file} hex HEX)
  file(SIZE ${file} size)
  # Break the literal into lines of 64 bytes, then escape every byte.
  string(REGEX REPLACE "(${line_pattern})" "\\1\"\n\"" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  get_filename_component(base ${file} NAME)
  string(APPEND body "// ${base}\nstatic char const ${NAME}_data_${index}[${size} + 1] =\n\"${escaped}\";\n")
  string(APPEND body "std::span<unsigned char const> ${NAME}_${index}() { return { reinterpret_cast<unsigned char const*>(${NAME}_data_${index}), ${size} }; }\n\n")
  string(APPEND accessors "        ${NAME}_${index}(),\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "std::size_t ${NAME}_count() { return ${index}; }\n")
string(APPEND body "std::span<unsigned char const> ${NAME}(std::size_t index)\n{\n    static std::span<unsigned char const> const all[] = {\n${accessors}    };\n    return index < ${index} ? all[index] : std::span<unsigned char const> {};\n}\n\n}\n")
file(WRITE ${OUTPUT}.tmp "${body}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
