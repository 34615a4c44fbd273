target_sources(fernpult_core PRIVATE
    remote/box_tool.h remote/box_tool.cpp
    remote/status_text.h remote/status_text.cpp
)
target_sources(fernpult_ui PRIVATE
    remote/artwork.h remote/artwork.cpp
    remote/clickable_picture.h remote/clickable_picture.cpp
)
