# Writes the bytes of IN as a C++ array named NAME into OUT.
file(READ "${IN}" _hex HEX)
string(LENGTH "${_hex}" _len)
math(EXPR _size "${_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
file(WRITE "${OUT}.tmp"
  "#include <cstddef>\n"
  "extern const unsigned char ${NAME}[] = {${_bytes} 0};\n"
  "extern const size_t ${NAME_SIZE} = ${_size};\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
