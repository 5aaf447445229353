# Installs the library into a prefix of its own, builds the example program
# against that install as an embedding program would (find_package(Korvel)),
# makes the host's sample project and runs the example on its offer LV: the
# LV's total must be printed and nothing written to stderr (a missing text
# would be). Run with -DBUILD_DIR=<build> -DSOURCE_DIR=<source> -DHOST=<korvel>
# -DCXX=<compiler> -DGENERATOR=<generator>.
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(base "$ENV{TMPDIR}")
else()
  set(base "/tmp")
endif()
string(RANDOM LENGTH 10 suffix)
set(work "${base}/korvel-example-${suffix}")
file(MAKE_DIRECTORY "${work}")

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE "${work}")
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(step_out "${out}" PARENT_SCOPE)
  set(step_err "${err}" PARENT_SCOPE)
endfunction()

run_step("install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${work}/prefix")
# Compiled without optimisation and without debug information: the test
# checks that it builds and runs, not how fast.
run_step("configure the example" ${CMAKE_COMMAND} -S "${SOURCE_DIR}/examples" -B "${work}/build" -G "${GENERATOR}"
         -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${work}/prefix -DCMAKE_BUILD_TYPE=None
         -DCMAKE_CXX_FLAGS=-O0)
run_step("build the example" ${CMAKE_COMMAND} --build "${work}/build")
run_step("make the sample" "${HOST}" sample "${work}/sample.korvel")
run_step("run the example" "${work}/build/lv_total" "${work}/sample.korvel" Rohbau)
file(REMOVE_RECURSE "${work}")
if(NOT step_out STREQUAL "LV Rohbau: total 26.371,23 EUR\n")
  message(FATAL_ERROR "the example printed '${step_out}', not the sample's total 26.371,23 EUR")
endif()
if(NOT step_err STREQUAL "")
  message(FATAL_ERROR "the example wrote to stderr:\n${step_err}")
endif()
message(STATUS "the example printed: ${step_out}")
