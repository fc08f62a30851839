# Compiling a file's bytes into a library.
#
# kavrin_embed(<target> <file> <qualified function name>) generates, at build time, a source that
# defines `std::string_view <name>()` returning exactly the bytes of <file> (text or binary), and
# adds it to <target>. The file is a dependency of the generated source, so editing it rebuilds.
# Example: kavrin_embed(kavrin_model data/table.json kavrin_model::table_document)

set(KAVRIN_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)

function(kavrin_embed target file name)
  if(NOT name MATCHES "^([A-Za-z_][A-Za-z0-9_]*::)*[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "kavrin_embed: '${name}' is not a C++ function name")
  endif()
  get_filename_component(source ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "::" "_" stem ${name})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${stem}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${output} -DNAME=${name}
            -P ${KAVRIN_EMBED_SCRIPT}
    DEPENDS ${source} ${KAVRIN_EMBED_SCRIPT}
    COMMENT "Embedding ${file} as ${name}()"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
