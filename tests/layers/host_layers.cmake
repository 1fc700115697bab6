# The host layer's rooms (host/), bottom to top (doc/architecture.md), for
# check_layer_direction.cmake:
#   text    how people's texts are read: the library's text rules only
#   input   tables in: text
#   info    the index summary, the default index: text
#   build   rows checked, records for the library, the companion: input, text, geo
#   check   the address checker: input, text, geo (other names of places)
#   answers lookups' outcomes as text and JSON: check, info, input, text, geo
#   geo     the geography companion file: nothing else of the host
# Geo sits below build, which writes the companion file beside an index.
# Build and check sit side by side and never include each other. Any file may
# include the public header qvxconv.h and the library's text rules
# (common/ascii.h, query/lookup_texts.h), nothing of the front ends (tools/,
# python/, bench/). An include in quotes names its room ("host/text/...").

set(tree host)
set(free_headers "^(qvxconv\\.h|common/ascii\\.h|query/lookup_texts\\.h)$")
set(layer_of_header "^host/([a-z_]+)/")
set(not_a_layer "is not of the host layer")

set(allowed_text text)
set(allowed_input text input)
set(allowed_info text info)
set(allowed_build text input build geo)
set(allowed_check text input check geo)
set(allowed_answers text input info check geo answers)
set(allowed_geo geo)
