# moravine_embed(TARGET <target> NAME <symbol> FILES <file...>)
# Turns binary files into a generated C++ source in the build folder and adds
# it to <target>. Every file becomes a span-returning accessor in namespace
# embedded, named <symbol>_<index>, plus <symbol>_count() and <symbol>(index).
# The generated source is rebuilt whenever one of the files changes.
function(moravine_embed)
  cmake_parse_arguments(E "" "TARGET;NAME" "FILES" ${ARGN})
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_files.cmake)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/generated/${E_NAME}.cpp)
  string(REPLACE ";" "|" file_list "${E_FILES}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DNAME=${E_NAME} "-DFILES=${file_list}" -P ${script}
    DEPENDS ${E_FILES} ${script}
    COMMENT "Embedding ${E_NAME}"
    VERBATIM)
  target_sources(${E_TARGET} PRIVATE ${output})
endfunction()
