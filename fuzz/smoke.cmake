# Included by tests/: the fuzz targets are built with clang, sanitizers and coverage in a tree of their
# own (BUILD/fuzz-build, configured with -DWFOLD_FUZZ=ON) as part of every build, and each gets a
# ctest entry fuzz.<target> that runs it a few seconds over its committed corpus with its dictionary:
# a smoke run that fails when the target dies on an input. New inputs go to a scratch corpus in the
# test folder, never into the committed one. Configure with -DWFOLD_FUZZ_SMOKE=OFF to leave them out.
option(WFOLD_FUZZ_SMOKE "Build the fuzz targets with clang and give each a smoke test" ON)
set(WFOLD_FUZZ_TARGETS fuzz_readers fuzz_merge)
# Each target's corpus folder and dictionary, in fuzz/.
set(WFOLD_FUZZ_INPUTS_fuzz_readers corpus cpt.dict)
set(WFOLD_FUZZ_INPUTS_fuzz_merge corpus-merge merge.dict)
set(WFOLD_FUZZ_SMOKE_SECONDS 5 CACHE STRING "Seconds of each fuzz target's smoke test")
if(WFOLD_FUZZ_SMOKE)
  find_program(WFOLD_CLANGXX clang++)
  if(NOT WFOLD_CLANGXX)
    message(FATAL_ERROR "The fuzz targets need clang++ and its runtime: ./scripts/install-deps installs them "
                        "(Debian clang, libclang-rt-14-dev); or configure with -DWFOLD_FUZZ_SMOKE=OFF")
  endif()
  include(ExternalProject)
  set(fuzz_tree "${CMAKE_BINARY_DIR}/fuzz-build")
  set(fuzz_binaries "")
  foreach(target ${WFOLD_FUZZ_TARGETS})
    list(APPEND fuzz_binaries "${fuzz_tree}/fuzz/${target}")
  endforeach()
  ExternalProject_Add(fuzz_targets
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${fuzz_tree}"
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${WFOLD_CLANGXX} -DWFOLD_FUZZ=ON -DWFOLD_BUILD_TESTS=OFF
               -DCMAKE_BUILD_TYPE=RelWithDebInfo
    BUILD_COMMAND ${CMAKE_COMMAND} --build "${fuzz_tree}" --target ${WFOLD_FUZZ_TARGETS}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${fuzz_binaries}
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)
  foreach(target ${WFOLD_FUZZ_TARGETS})
    set(work "${WFOLD_TEST_WORK}/fuzz/${target}")
    list(GET WFOLD_FUZZ_INPUTS_${target} 0 corpus)
    list(GET WFOLD_FUZZ_INPUTS_${target} 1 dict)
    add_test(NAME fuzz.${target}
      COMMAND sh -c "rm -rf \"$0\" && mkdir -p \"$0/corpus\" && cd \"$0\" && exec \"$1\" -max_total_time=$2 \
-dict=\"$3\" -print_final_stats=1 \"$0/corpus\" \"$4\""
              "${work}" "${fuzz_tree}/fuzz/${target}" "${WFOLD_FUZZ_SMOKE_SECONDS}"
              "${CMAKE_SOURCE_DIR}/fuzz/${dict}" "${CMAKE_SOURCE_DIR}/fuzz/${corpus}")
    set_tests_properties(fuzz.${target} PROPERTIES TIMEOUT 300 ENVIRONMENT "${WFOLD_TEST_ENVIRONMENT}")
  endforeach()
endif()
