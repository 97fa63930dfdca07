# Runs the korvel package's pytest suite against the build tree:
#   cmake -DPYTHON=... -DPACKAGE_PARENT=... -DTESTS=... -DPALLISK=... -DSOURCE_DIR=... -P run_pytest.cmake
# Any status but 0 fails, 5 (no test collected) included, so a suite that finds nothing to run
# never passes.
set(ENV{PYTHONPATH} "${PACKAGE_PARENT}")
set(ENV{KORVEL_PALLISK} "${PALLISK}")
set(ENV{KORVEL_SOURCE_DIR} "${SOURCE_DIR}")
execute_process(
  COMMAND ${PYTHON} -m pytest -q -p no:cacheprovider ${TESTS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pytest answered ${status}")
endif()
