#!/usr/bin/env bash
# Remakes the pictures of the README and the user guide (docs/images/*.png): builds the editor
# if needed, starts it on examples/crate.x on a virtual screen of its own with a window manager,
# drives it with xdotool and grabs its windows with ImageMagick.
#
#   bash tools/screenshots.sh            # display :79
#   SCREENSHOT_DISPLAY=:91 bash tools/screenshots.sh
#
# The clicks below are positions on a 1280x800 screen; after a change to the window's layout,
# look at every picture (a wrong click shows at once) and mend the positions here.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
display=${SCREENSHOT_DISPLAY:-:79}
out=docs/images

# The tools of this script only; the build and the tests do not need them.
need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v openbox >/dev/null || need+=(openbox)
command -v xdotool >/dev/null || need+=(xdotool)
command -v import >/dev/null || need+=(imagemagick)
fc-list 2>/dev/null | grep -qi 'DejaVu Sans' || need+=(fonts-dejavu-core)
if ((${#need[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

if [ ! -x build/bin/corvanta-model-editor ]; then
  bash tools/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build --parallel "$(nproc)" --target corvanta-model-editor

# A clean home: no recovery copies, recent files or settings of the user's own runs.
scratch=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break || sleep 0.1; done
HOME=$scratch openbox >"$scratch/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_STATE_HOME=$scratch/state
export XDG_RUNTIME_DIR=$scratch/runtime LANG=C.UTF-8
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$root/build/bin/corvanta-model-editor" "$root/examples/crate.x" >"$scratch/editor.log" 2>&1 &
pids+=($!)

main=$(xdotool search --sync --onlyvisible --name 'Corvanta Model Editor' | head -1)
settle() { sleep "${1:-0.8}"; }
settle 2
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; settle 0.4; }  # WINDOW X Y
grab() { import -window "$1" "$scratch/$2.png"; }
label() {  # label IMAGE X Y TEXT...: a caption on a light box at X,Y
  local image=$1 x=$2 y=$3
  shift 3
  convert "$image" -font DejaVu-Sans -pointsize 15 -undercolor '#fffbe0e0' -fill '#202020' \
    -annotate "+$x+$y" " $* " "$image"
}
mkdir -p "$out"

# 1. The editor on the example model: the Structure page, the four views.
click "$main" 40 71   # the Structure tab
click "$main" 84 175  # Frame frm-lid: red in the views, the others blue
xdotool mousemove --window "$main" 520 640  # over the XY view: its coordinates in the status bar
settle 0.4
grab "$main" editor
convert "$scratch/editor.png" -resize 1000x -strip -colors 256 "$out/editor.png"

# 2. The view area with each view's plane and the directions of its axes. The Tools page is
# grey below its boxes, so the first white pixel of a row low in the window is the XY view's
# and the first white pixel of a column there is the XZ view's: the view area is found in the
# picture, wherever the layout puts it.
click "$main" 106 71  # the Tools tab
grab "$main" views
views=$scratch/views.png
firstWhite() {  # the "x,y" of the first white pixel in a crop of the picture
  convert "$views" -crop "$1" +repage txt:"$scratch/pixels.txt"
  awk -F: 'toupper($0) ~ /#FFFFFF/ { print $1; exit }' "$scratch/pixels.txt"
}
read -r width height < <(identify -format '%w %h\n' "$views")
left=$(($(firstWhite "${width}x1+0+$((height - 100))" | cut -d, -f1) - 2))
top=$(($(firstWhite "1x${height}+$((left + 12))+0" | cut -d, -f2) - 2))
convert "$views" -crop "$((width - left))x$((height - top - 24))+$left+$top" +repage "$views"
read -r width height < <(identify -format '%w %h\n' "$views")
label "$views" 8 22 'XZ view:  +x to the left,  +z up'
label "$views" $((width / 2 + 8)) 22 '3D view'
label "$views" 8 $((height / 2 + 22)) 'XY view:  +x to the left,  +y up'
label "$views" $((width / 2 + 8)) $((height / 2 + 22)) 'ZY view:  +z to the right,  +y up'
convert "$views" -resize 900x -strip -colors 256 "$out/views.png"

# 3. The material editor on the body's material, face 1 selected, zoomed in once.
click "$main" 40 71    # the Structure tab
click "$main" 130 147  # Material 1 under the body's MeshMaterialList
click "$main" 52 758   # Edit
editor=$(xdotool search --sync --onlyvisible --name 'Material Editor' | head -1)
settle
click "$editor" 40 30    # face 1 in the face tree
click "$editor" 208 333  # zoom in: x2
grab "$editor" material-editor
convert "$scratch/material-editor.png" -strip -colors 256 "$out/material-editor.png"

ls -l "$out"
