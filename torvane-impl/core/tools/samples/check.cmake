# Runs torvane-expand on one sample and compares the transcript (standard output, then
# standard error and the exit status when there are any) with the expected file, or
# rewrites that file when TORVANE_BLESS is set.
#   cmake -DTOOL=... -DSAMPLE=x.rs -DEXPECTED=x.layout.out [-DARGS=a;b] [-DSTDIN=ON]
#         [-DEMULATOR=wine] -P check.cmake
# EMULATOR (CMAKE_CROSSCOMPILING_EMULATOR) runs a cross-compiled tool.
get_filename_component(dir "${SAMPLE}" DIRECTORY)
get_filename_component(file "${SAMPLE}" NAME)
if(STDIN)
  execute_process(COMMAND ${EMULATOR} "${TOOL}" ${ARGS} - INPUT_FILE "${SAMPLE}" WORKING_DIRECTORY "${dir}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
else()
  execute_process(COMMAND ${EMULATOR} "${TOOL}" ${ARGS} "${file}" WORKING_DIRECTORY "${dir}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
endif()
set(transcript "${out}")
if(NOT err STREQUAL "")
  string(APPEND transcript "-- stderr\n${err}")
endif()
if(NOT status EQUAL 0)
  string(APPEND transcript "-- exit ${status}\n")
endif()
if(DEFINED ENV{TORVANE_BLESS} AND NOT "$ENV{TORVANE_BLESS}" STREQUAL "")
  file(WRITE "${EXPECTED}" "${transcript}")
  return()
endif()
file(READ "${EXPECTED}" expected)
if(NOT transcript STREQUAL expected)
  message(FATAL_ERROR "torvane-expand ${ARGS} ${file} differs from ${EXPECTED} "
    "(rerun with TORVANE_BLESS=1 after review):\n${transcript}")
endif()
