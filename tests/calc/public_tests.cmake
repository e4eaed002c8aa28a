# The calculation's tests that need nothing but the public header calc/calc.h; an
# outside program builds and runs these same files against the installed library.
set(LORVANTA_CALC_PUBLIC_TESTS
  parse_decimal_test.cpp
  format_general_test.cpp
  center_ppm_test.cpp
  keystroke_test.cpp
)
