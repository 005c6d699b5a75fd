# Writes OUTPUT, a C++ source that holds each of FILES as bytes, for PageFiles.h.
set(arrays "")
set(entries "")
set(index 0)
foreach(file IN LISTS FILES)
    file(READ ${file} hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    get_filename_component(name ${file} NAME)
    string(APPEND arrays "const char kFile${index}[] = {${bytes}'\\0'};\n")
    string(APPEND entries "    {\"${name}\", std::string_view(kFile${index}, ${size})},\n")
    math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new "// Made by Embed.cmake from the page's files.
#include \"PageFiles.h\"

#include <array>

namespace page {

namespace {

${arrays}
const std::array<File, ${index}> kFiles = {{
${entries}}};

}  // namespace

std::span<const File> files() {
    return kFiles;
}

}  // namespace page
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
