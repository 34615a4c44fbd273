add_library(fernpult_common INTERFACE)
target_compile_features(fernpult_common INTERFACE cxx_std_20)
target_compile_options(fernpult_common INTERFACE -Wall -Wextra -Wold-style-cast)
target_compile_definitions(fernpult_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_DISABLE_DEPRECATED_BEFORE=0x060400)

option(FERNPULT_SANITIZE "Build with AddressSanitizer and UBSan" OFF)
if(FERNPULT_SANITIZE)
    target_compile_options(fernpult_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(fernpult_common INTERFACE -fsanitize=address,undefined)
endif()
