# The project's warnings for a target; errors only with KORVEL_WARNINGS_AS_ERRORS.
function(korvel_set_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${KORVEL_WARNINGS_AS_ERRORS}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             $<$<BOOL:${KORVEL_WARNINGS_AS_ERRORS}>:-Werror>)
  endif()
endfunction()
