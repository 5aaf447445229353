# Installs the library into a prefix of its own and checks that every
# installed header compiles when a program includes it first (one translation
# unit per header, checked for syntax only, several compilers at once). Then
# builds the example program against that install as an embedding program
# would (find_package(Korvel)), makes the host's sample project and runs the
# example on its offer LV and on its subcontractor LV: the offer LV's total and
# the subcontractor LV's award must be printed and nothing written to stderr (a
# missing text would be). Run with -DBUILD_DIR=<build> -DSOURCE_DIR=<source>
# -DHOST=<korvel> -DCXX=<compiler> -DGENERATOR=<generator>.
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

# Each installed header alone: a unit that includes only it, compiled for
# syntax only against the install (ten units per compiler run, as many runs at
# once as the machine has cores, four at most).
set(include_dir "${work}/prefix/include/korvel")
file(GLOB_RECURSE headers RELATIVE "${include_dir}" "${include_dir}/*.h")
list(LENGTH headers header_count)
if(header_count LESS 100)
  file(REMOVE_RECURSE "${work}")
  message(FATAL_ERROR "the install holds only ${header_count} headers under ${include_dir}")
endif()
set(units_dir "${work}/headers")
file(MAKE_DIRECTORY "${units_dir}")
set(unit_list "")
foreach(header IN LISTS headers)
  string(MAKE_C_IDENTIFIER "${header}" unit)
  file(WRITE "${units_dir}/${unit}.cpp" "#include \"${header}\"\n")
  string(APPEND unit_list "${units_dir}/${unit}.cpp\n")
endforeach()
file(WRITE "${work}/units.txt" "${unit_list}")
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
if(cores GREATER 4)
  set(cores 4)
elseif(cores LESS 1)
  set(cores 1)
endif()
find_program(XARGS xargs REQUIRED)
execute_process(COMMAND "${XARGS}" -P ${cores} -n 10 "${CXX}" -std=c++20 -fsyntax-only -I${include_dir}
                INPUT_FILE "${work}/units.txt" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE_RECURSE "${work}")
  string(REGEX MATCHALL "[^\n]*error:[^\n]*" errors "${err}")
  list(JOIN errors "\n" errors)
  string(SUBSTRING "${err}" 0 8000 head)
  message(FATAL_ERROR "installed headers do not compile when included first:\n${errors}\n\n${head}")
endif()
message(STATUS "${header_count} installed headers compile when included first")
# Compiled without optimisation and without debug information: the test
# checks that it builds and runs, not how fast.
run_step("configure the example" ${CMAKE_COMMAND} -S "${SOURCE_DIR}/examples" -B "${work}/build" -G "${GENERATOR}"
         -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${work}/prefix -DCMAKE_BUILD_TYPE=None
         -DCMAKE_CXX_FLAGS=-O0)
run_step("build the example" ${CMAKE_COMMAND} --build "${work}/build")
run_step("make the sample" "${HOST}" sample "${work}/sample.korvel")
run_step("run the example" "${work}/build/lv_total" "${work}/sample.korvel" Rohbau)
set(offer_out "${step_out}")
set(offer_err "${step_err}")
run_step("run the example on the subcontractor LV" "${work}/build/lv_total" "${work}/sample.korvel" "NU Rohbau")
set(nu_out "${step_out}")
set(nu_err "${step_err}")
file(REMOVE_RECURSE "${work}")
if(NOT offer_out STREQUAL "LV Rohbau: total 26.371,23 EUR\n")
  message(FATAL_ERROR "the example printed '${offer_out}', not the sample's total 26.371,23 EUR")
endif()
# The sample's unit AE1 is awarded to Bau Maier (25.860,00 EUR); AE2 is not awarded.
if(NOT nu_out MATCHES "LV NU Rohbau: AE1 awarded to [^\n]*Bau Maier[^\n]*, total 25\\.860,00 EUR\n"
   OR NOT nu_out MATCHES "LV NU Rohbau: AE2 not awarded\n")
  message(FATAL_ERROR "the example printed '${nu_out}' for the subcontractor LV, not its award of AE1 to Bau Maier "
                      "(25.860,00 EUR) and AE2 not awarded")
endif()
if(NOT offer_err STREQUAL "" OR NOT nu_err STREQUAL "")
  message(FATAL_ERROR "the example wrote to stderr:\n${offer_err}${nu_err}")
endif()
message(STATUS "the example printed: ${offer_out}${nu_out}")
