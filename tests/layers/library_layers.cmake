# The library's layers (src/), bottom to top (doc/architecture.md), for
# check_layer_direction.cmake:
#   common    failure kinds, domain keys, ASCII rules: includes nothing of src/
#   storage   bytes, bits, streams, windows: common
#   codec     the name codec: storage, common
#   builder   writes an index: codec, storage, common
#   query     reads an index: codec, storage, common
#   boundary  the exported interface: everything below
# Builder and query sit side by side and never include each other. Any file
# may include the public header qvxconv.h. An include in quotes must name its
# folder ("storage/stream.h"); a folder of src/ that is not listed here fails
# the check until it is given its place.

set(tree src)
set(free_headers "^qvxconv\\.h$")
set(layer_of_header "^([a-z_]+)/")
set(not_a_layer "names no folder")

set(allowed_common common)
set(allowed_storage common storage)
set(allowed_codec common storage codec)
set(allowed_builder common storage codec builder)
set(allowed_query common storage codec query)
set(allowed_boundary common storage codec builder query boundary)
