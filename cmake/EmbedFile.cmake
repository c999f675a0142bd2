# Writes OUT, a C++ source that returns the bytes of IN from SYMBOL().
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
file(WRITE ${OUT} "#include <string_view>\nstatic const char kData[] = {${body} 0};\nstd::string_view ${SYMBOL}() { return std::string_view(kData, ${size}); }\n")
