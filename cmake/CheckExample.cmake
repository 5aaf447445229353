# The installed library as an embedding program sees it, in four steps that
# CTest runs as tests of their own (a fixture), so that the header check runs
# beside the other tests and each part reports when it ends:
#   MODE=install   installs the library into a prefix of its own;
#   MODE=headers   checks that every installed header compiles when a program
#                  includes it first (one translation unit per header, checked
#                  for syntax only), the headers PART of PARTS (every PARTS-th);
#   MODE=example   builds the example programs against that install as an
#                  embedding program would (find_package(Korvel)), makes the
#                  host's sample project and runs them: the offer LV's total
#                  and the subcontractor LV's award must be printed, the walk
#                  of the order LV's calculation modes (a report source) must
#                  name each mode, and nothing be written to stderr (a missing
#                  text would be);
#   MODE=cleanup   removes the install.
# Run with -DMODE=<mode> -DBUILD_DIR=<build> -DSOURCE_DIR=<source> -DHOST=<korvel>
# -DCXX=<compiler> -DGENERATOR=<generator> [-DPART=<n> -DPARTS=<m>].
# The install lies in the run's temporary directory, named after the build.
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(base "$ENV{TMPDIR}")
else()
  set(base "/tmp")
endif()
string(MD5 build_hash "${BUILD_DIR}")
string(SUBSTRING "${build_hash}" 0 12 build_hash)
set(install_dir "${base}/korvel-installed-${build_hash}")
set(include_dir "${install_dir}/prefix/include/korvel")
if(MODE STREQUAL "cleanup")
  file(REMOVE_RECURSE "${install_dir}")
  return()
endif()
# The scratch space of this step.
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

if(MODE STREQUAL "install")
  file(REMOVE_RECURSE "${install_dir}")
  run_step("install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${install_dir}/prefix")
  file(REMOVE_RECURSE "${work}")
  return()
endif()
if(NOT IS_DIRECTORY "${include_dir}")
  file(REMOVE_RECURSE "${work}")
  message(FATAL_ERROR "no installed library at ${install_dir} (the install step did not run)")
endif()

if(MODE STREQUAL "headers")
# Each installed header alone: a unit that includes only it, compiled for
# syntax only against the install (ten units per compiler run, as many runs at
# once as the machine has cores, four at most).
file(GLOB_RECURSE all_headers RELATIVE "${include_dir}" "${include_dir}/*.h")
list(SORT all_headers)
set(headers "")
set(index 0)
foreach(header IN LISTS all_headers)
  math(EXPR slot "${index} % ${PARTS}")
  if(slot EQUAL PART)
    list(APPEND headers "${header}")
  endif()
  math(EXPR index "${index} + 1")
endforeach()
list(LENGTH all_headers all_count)
list(LENGTH headers header_count)
if(all_count LESS 100)
  file(REMOVE_RECURSE "${work}")
  message(FATAL_ERROR "the install holds only ${all_count} headers under ${include_dir}")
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
# A part runs beside the other tests: one compiler at a time.
if(PARTS GREATER 1)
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
message(STATUS "${header_count} of the ${all_count} installed headers compile when included first")
file(REMOVE_RECURSE "${work}")
return()
endif()

# Compiled without optimisation and without debug information: the test
# checks that it builds and runs, not how fast.
run_step("configure the example" ${CMAKE_COMMAND} -S "${SOURCE_DIR}/examples" -B "${work}/build" -G "${GENERATOR}"
         -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${install_dir}/prefix -DCMAKE_BUILD_TYPE=None
         -DCMAKE_CXX_FLAGS=-O0)
run_step("build the example" ${CMAKE_COMMAND} --build "${work}/build")
run_step("make the sample" "${HOST}" sample "${work}/sample.korvel")
run_step("run the example" "${work}/build/lv_total" "${work}/sample.korvel" Rohbau)
set(offer_out "${step_out}")
set(offer_err "${step_err}")
run_step("run the example on the subcontractor LV" "${work}/build/lv_total" "${work}/sample.korvel" "NU Rohbau")
set(nu_out "${step_out}")
set(nu_err "${step_err}")
run_step("walk the calculation modes" "${work}/build/calc_modes" "${work}/sample.korvel" "Rohbau Auftrag")
set(modes_out "${step_out}")
set(modes_err "${step_err}")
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
# The report source's walk names each mode by the library's own texts.
if(NOT modes_out MATCHES "LV Rohbau Auftrag: mode 1 [A-Za-z][^\n]*, total [0-9.,]+ EUR\n"
   OR NOT modes_out MATCHES "LV Rohbau Auftrag: current mode [1-9]\n")
  message(FATAL_ERROR "the report source's walk printed '${modes_out}', not a named mode with its total")
endif()
if(NOT offer_err STREQUAL "" OR NOT nu_err STREQUAL "" OR NOT modes_err STREQUAL "")
  message(FATAL_ERROR "the example wrote to stderr:\n${offer_err}${nu_err}${modes_err}")
endif()
message(STATUS "the example printed: ${offer_out}${nu_out}${modes_out}")
