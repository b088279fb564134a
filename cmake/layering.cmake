# SPDX-License-Identifier: GPL-3.0-or-later
# The layering of src/, in one table: what each folder's files may include
# of the project's folders. The libraries stand in a line, base <- runfiles
# <- prep <- analysis <- formats <- cli, and the desktop program beside the
# command lines on the same libraries, ui <- app; cli and ui never include
# each other, and nothing but app/ includes app/.
#
# The build checks it on every build (velmora_layering, run before any
# library compiles): every folder of src/ shares one include root, so the
# compiler alone would not notice a file that reaches upwards.
set(VELMORA_LAYERS base runfiles prep analysis formats cli ui app)
set(VELMORA_LAYER_base base)
set(VELMORA_LAYER_runfiles base runfiles)
set(VELMORA_LAYER_prep base runfiles prep)
set(VELMORA_LAYER_analysis base runfiles prep analysis)
set(VELMORA_LAYER_formats base runfiles prep analysis formats)
set(VELMORA_LAYER_cli base runfiles prep analysis formats cli)
set(VELMORA_LAYER_ui base runfiles prep analysis formats ui)
set(VELMORA_LAYER_app base runfiles prep analysis formats ui app)
