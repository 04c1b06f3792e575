# Strict warnings for our own targets only; third-party headers come in as SYSTEM.
# init(...) overloads beside the virtual init() are the engine's create/init pattern.
function(lumaret_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
    $<$<CXX_COMPILER_ID:Clang>:-Wno-overloaded-virtual>)
endfunction()
