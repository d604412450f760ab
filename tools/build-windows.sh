#!/usr/bin/env bash
# Builds corvanta-model.exe and the core's tests for 64-bit Windows with MinGW-w64, runs the
# tests and the tool under Wine, and packs dist/corvanta-model-windows-x64.zip. The packed tool
# must write the same bytes as the Linux build for the bundled example and the shared corpus.
# Installs the Debian packages it needs when they are missing.
#
# With --editor it then builds Qt 6 for Windows from Debian's sources (once: it stays in
# build-windows/qt), the editor and its Qt tests with it, runs those under Wine on a virtual
# screen, and packs dist/corvanta-model-editor-windows-x64.zip and the installer
# dist/corvanta-model-editor-setup.exe, which it installs and uninstalls under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
jobs=${JOBS:-$(nproc)}
corpus=${CME_CORPUS_DIR:-$root/../shared/corpus}
triple=x86_64-w64-mingw32
editor=0
for arg in "$@"; do
  case "$arg" in
    --editor) editor=1 ;;
    *) echo "usage: $0 [--editor]" >&2 && exit 2 ;;
  esac
done

packages=(
  cmake ninja-build g++ python3
  g++-mingw-w64-x86-64-posix wine64 libz-mingw-w64-dev googletest libstb-dev libutfcpp-dev
)
if ((editor)); then
  packages+=(qt6-base-dev qt6-base-dev-tools nsis python3-markdown xvfb xauth zip openbox xdotool
    imagemagick)
fi
bash "$root/tools/install-deps.sh" "${packages[@]}"


echo "== GoogleTest for the target, from Debian's sources"
deps=$out/deps
if [ ! -f "$deps/lib/libgtest.a" ]; then
  cmake -S /usr/src/googletest -B "$out/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$deps" >/dev/null
  cmake --build "$out/googletest" --parallel "$jobs" >/dev/null
  cmake --install "$out/googletest" >/dev/null
fi
# stb is only headers: Debian's serve the target too, without the rest of /usr/include.
mkdir -p "$deps/include"
ln -sfn /usr/include/stb "$deps/include/stb"

# Debian's sources of the given packages into a fresh folder: fetch_sources DIR PACKAGE...
fetch_sources() {
  local dir=$1
  shift
  rm -rf "$dir" && mkdir -p "$dir"
  if ! (cd "$dir" && apt-get source -qq --download-only "$@" 2>/dev/null); then
    # Source lists beside the binary ones of the release (its first entry; security updates
    # are not needed for a build).
    lists=/etc/apt/sources.list.d/corvanta-sources
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      awk 'BEGIN { RS = ""; ORS = "\n" } NR == 1' /etc/apt/sources.list.d/debian.sources |
        sed 's/^Types: deb$/Types: deb-src/' | $sudo tee "$lists.sources" >/dev/null
    else
      grep -m1 '^deb .*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
        $sudo tee "$lists.list" >/dev/null
    fi
    $sudo apt-get update -qq
    (cd "$dir" && apt-get source -qq --download-only "$@")
  fi
}

echo "== meshoptimizer for the target, from Debian's sources"
if [ ! -f "$deps/lib/libmeshoptimizer.a" ]; then
  fetch_sources "$out/meshoptimizer-sources" meshoptimizer
  (cd "$out/meshoptimizer-sources" && tar xf meshoptimizer_*.orig.tar.*)
  cmake -S "$(ls -d "$out"/meshoptimizer-sources/meshoptimizer-*/)" -B "$out/meshoptimizer" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$deps" -DMESHOPT_BUILD_SHARED_LIBS=OFF >/dev/null
  cmake --build "$out/meshoptimizer" --parallel "$jobs" >/dev/null
  cmake --install "$out/meshoptimizer" >/dev/null
fi

echo "== Assimp for the target, from Debian's sources"
# The formats the editor imports and exports through Assimp, and DirectX's reader, against which
# the tests check the DirectX files the editor writes. A change of the list builds it anew.
importers=(OBJ GLTF FBX COLLADA 3DS PLY STL LWO X)
exporters=(GLTF FBX)
assimp_formats="importers ${importers[*]}; exporters ${exporters[*]}"
if [ ! -f "$deps/lib/libassimp.a" ] || [ "$(cat "$deps/assimp-formats" 2>/dev/null)" != "$assimp_formats" ]; then
  sources=$out/sources
  fetch_sources "$sources" assimp zlib
  (cd "$sources" && for t in assimp_*.orig.tar.* zlib_*.orig.tar.*; do tar xf "$t"; done)
  assimp=$(ls -d "$sources"/assimp-*/)
  # Debian's copy leaves out what Debian packages on its own: minizip (from zlib's sources),
  # utf8cpp and stb (headers).
  mkdir -p "$assimp/contrib/unzip" "$assimp/contrib/utf8cpp"
  cp "$sources"/zlib-*/contrib/minizip/{unzip.c,unzip.h,ioapi.c,ioapi.h,crypt.h} "$assimp/contrib/unzip/"
  : >"$assimp/contrib/unzip/crypt.c"
  ln -sfn /usr/include/utf8cpp "$assimp/contrib/utf8cpp/source"
  ln -sfn /usr/include/stb "$assimp/contrib/stb"
  formats=()
  for f in "${importers[@]}"; do formats+=(-DASSIMP_BUILD_${f}_IMPORTER=ON); done
  for f in "${exporters[@]}"; do formats+=(-DASSIMP_BUILD_${f}_EXPORTER=ON); done
  PKG_CONFIG_LIBDIR=/nonexistent cmake -S "$assimp" -B "$out/assimp" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF -DASSIMP_BUILD_ZLIB=OFF \
    -DASSIMP_BUILD_MINIZIP=ON -DZLIB_INCLUDE_DIR=/usr/$triple/include \
    -DZLIB_LIBRARY=/usr/$triple/lib/libz.a -DASSIMP_BUILD_ASSIMP_TOOLS=OFF \
    -DASSIMP_BUILD_SAMPLES=OFF -DASSIMP_BUILD_TESTS=OFF -DASSIMP_BUILD_DOCS=OFF \
    -DASSIMP_WARNINGS_AS_ERRORS=OFF -DASSIMP_IGNORE_GIT_HASH=ON \
    -DASSIMP_BUILD_ALL_IMPORTERS_BY_DEFAULT=OFF -DASSIMP_BUILD_ALL_EXPORTERS_BY_DEFAULT=OFF \
    "${formats[@]}" >/dev/null
  cmake --build "$out/assimp" --parallel "$jobs" >/dev/null
  cmake --install "$out/assimp" >/dev/null
  echo "$assimp_formats" >"$deps/assimp-formats"
fi

# Wine in a prefix of its own (the build runs the test programs to list their tests); console
# programs need no display.
export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
# A server left running for this prefix would keep the wait below from ending.
"$wineserver" -k 2>/dev/null || true
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
# One server for every test, started before them, instead of one racing start per test.
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" cmd /c exit >/dev/null 2>&1

echo "== build"
cmake -S . -B "$out/cme" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCME_GUI=OFF -DCME_BENCH=OFF -DCME_CORPUS_DIR="$corpus" \
  -DGTest_DIR="$deps/lib/cmake/GTest" -DCMAKE_CXX_FLAGS="-isystem $deps/include" \
  -DZLIB_INCLUDE_DIR=/usr/$triple/include -DZLIB_LIBRARY=/usr/$triple/lib/libz.a \
  -DCME_ASSIMP_INCLUDE="$deps/include" -DCME_ASSIMP_LIBRARY="$deps/lib/libassimp.a" \
  -DCME_MESHOPTIMIZER_INCLUDE="$deps/include" \
  -DCME_MESHOPTIMIZER_LIBRARY="$deps/lib/libmeshoptimizer.a" >/dev/null
cmake --build "$out/cme" --parallel "$jobs"


echo "== core tests under Wine"
# Now and then Wine hangs or fails starting one of many processes started at once (the tool
# tests start it through cmd.exe): a test that fails or runs out of time gets one more run, and
# its first output stays in the log. A test that fails twice fails.
ctest --test-dir "$out/cme" --output-on-failure --parallel "$jobs" --timeout 120 \
  --repeat until-pass:2

echo "== package"
exe=$out/cme/bin/corvanta-model.exe
# Linked statically: nothing but Windows' own libraries may be imported.
dlls=$($triple-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
for dll in $dlls; do
  case "${dll,,}" in
    kernel32.dll | msvcrt.dll | shell32.dll | user32.dll | advapi32.dll | api-ms-win-*) ;;
    *) echo "corvanta-model.exe needs $dll, which Windows does not have" >&2 && exit 1 ;;
  esac
done
rm -rf "$out/package" && mkdir -p "$out/package" "$root/dist"
cp "$exe" "$out/package/corvanta-model.exe"
zip=$root/dist/corvanta-model-windows-x64.zip
rm -f "$zip"
(cd "$out/package" && cmake -E tar cf "$zip" --format=zip corvanta-model.exe)

echo "== the packed tool against the Linux build"
cmake -S . -B "$out/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCME_GUI=OFF -DCME_TESTS=OFF \
  -DCME_BENCH=OFF >/dev/null
cmake --build "$out/linux" --parallel "$jobs" --target corvanta-model >/dev/null
unpacked=$out/unpacked
rm -rf "$unpacked" && mkdir -p "$unpacked" && (cd "$unpacked" && cmake -E tar xf "$zip")
compare=$out/compare
rm -rf "$compare" && mkdir -p "$compare/linux" "$compare/windows"
run() {  # run SYSTEM NAME COMMAND ARGS...: output, errors and exit status into SYSTEM/NAME.*
  local system=$1 name=$2 status=0
  shift 2
  if [ "$system" = windows ]; then
    "$wine" "$unpacked/corvanta-model.exe" "$@" >"$compare/$system/$name.out" \
      2>"$compare/$system/$name.err" || status=$?
  else
    "$out/linux/bin/corvanta-model" "$@" >"$compare/$system/$name.out" \
      2>"$compare/$system/$name.err" || status=$?
  fi
  echo "$status" >"$compare/$system/$name.status"
}
models=("$root/examples/crate.x")
if [ -d "$corpus" ]; then
  while IFS= read -r -d '' f; do models+=("$f"); done < <(find "$corpus" -name '*.x' -print0 | sort -z)
fi
for model in "${models[@]}"; do
  name=$(basename "$model" .x)
  for system in linux windows; do
    run "$system" "$name.info" info "$model"
    run "$system" "$name.json" info --json "$model"
    run "$system" "$name.convert" convert "$model" "$compare/$system/$name.xsi"
    run "$system" "$name.render" render "$model" "$compare/$system/$name.png"
    run "$system" "$name.wire" render "$model" "$compare/$system/$name-wire.png" --mode wire \
      --angles 30,45,0
  done
done
# The notes name the outputs, which lie in each system's own folder and are joined with its
# separator: those are the same message.
for err in "$compare"/linux/*.err "$compare"/windows/*.err; do
  sed -i -e "s|$compare/linux|OUT|g" -e "s|$compare/windows|OUT|g" -e 's|\\|/|g' "$err"
done
if ! diff -r "$compare/linux" "$compare/windows"; then
  echo "The Windows tool wrote other bytes than the Linux one (see $compare)" >&2
  exit 1
fi
[ "$(cat "$compare/windows/crate.convert.status")" = 0 ] &&
  [ "$(cat "$compare/windows/crate.render.status")" = 0 ] &&
  [ -s "$compare/windows/crate.xsi" ] && [ -s "$compare/windows/crate.png" ] ||
  { echo "The smoke test of crate.x failed (see $compare)" >&2 && exit 1; }
echo "${#models[@]} models: info, convert and render give the same bytes on Windows and Linux"
echo "Done: $zip"
((editor)) || exit 0

echo "== Qt 6 for the target, from Debian's sources"
qt=$out/qt/install
if [ ! -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  qtsources=$out/qt/sources
  fetch_sources "$qtsources" qt6-base
  (cd "$qtsources" && tar xf qt6-base_*.orig.tar.*)
  # Debian's own Qt provides the host tools (moc, rcc, uic). The editor needs Core, Gui, Widgets,
  # OpenGL, OpenGLWidgets, Test and the Windows platform plugin; the rest is off. Debian's copy
  # of the sources lacks the tablet header the Windows plugin includes (wintab.h): tablet
  # events are off, the editor has no use for them. The third-party libraries are Qt's own
  # bundled copies (Debian's lacks only sqlite, which SQL would need).
  system_libs=()
  for lib in zlib png jpeg freetype harfbuzz pcre2 doubleconversion; do
    system_libs+=(-DFEATURE_system_$lib=OFF)
  done
  cmake -S "$(ls -d "$qtsources"/qtbase-everywhere-src-*/)" -B "$out/qt/build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_EXE_LINKER_FLAGS=" " -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DCMAKE_INSTALL_PREFIX="$qt" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_opengl_desktop=ON "${system_libs[@]}" >/dev/null
  cmake --build "$out/qt/build" --parallel "$jobs" >/dev/null
  cmake --install "$out/qt/build" >/dev/null
fi

echo "== the editor and its Qt tests"
# Linked against Qt's DLLs, which use the compiler's runtime DLLs: the editor uses the same ones
# (one C++ runtime in the process), so the static link of the tool is not wanted here.
cmake -S . -B "$out/editor" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_EXE_LINKER_FLAGS=" " \
  -DCME_TARGET_PREFIXES="$qt" -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DCME_GUI=ON -DCME_BENCH=OFF \
  -DCME_CORPUS_DIR="$corpus" -DGTest_DIR="$deps/lib/cmake/GTest" \
  -DCMAKE_CXX_FLAGS="-isystem $deps/include" -DZLIB_INCLUDE_DIR=/usr/$triple/include \
  -DZLIB_LIBRARY=/usr/$triple/lib/libz.a -DCME_ASSIMP_INCLUDE="$deps/include" \
  -DCME_ASSIMP_LIBRARY="$deps/lib/libassimp.a" -DCME_MESHOPTIMIZER_INCLUDE="$deps/include" \
  -DCME_MESHOPTIMIZER_LIBRARY="$deps/lib/libmeshoptimizer.a" >/dev/null
gui_tests=$(sed -n 's/^cme_gui_test(\([a-z_]*\).*/\1/p' tests/qt/widgets/CMakeLists.txt)
# shellcheck disable=SC2086
cmake --build "$out/editor" --parallel "$jobs" --target corvanta-model-editor $gui_tests
bin=$out/editor/bin
runtime=(
  "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)"
  "$(x86_64-w64-mingw32-g++-posix -print-file-name=libgcc_s_seh-1.dll)"
  /usr/$triple/lib/libwinpthread-1.dll
)
qt_dlls=(Qt6Core Qt6Gui Qt6Widgets Qt6OpenGL Qt6OpenGLWidgets)
mkdir -p "$bin/platforms" "$bin/styles"
for dll in "${qt_dlls[@]}" Qt6Test; do cp "$qt/bin/$dll.dll" "$bin/"; done
# The offscreen platform too, for the test of a session without OpenGL.
cp "$qt/plugins/platforms/qwindows.dll" "$qt/plugins/platforms/qoffscreen.dll" "$bin/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$bin/styles/"
cp "${runtime[@]}" "$bin/"

echo "== the editor's Qt tests under Wine, on a virtual screen"
# Wine drops variables starting with QT_ and the Windows platform plugin needs a display: the
# tests run with the Windows plugin on Xvfb (OpenGL from Mesa). Without a window manager Wine
# waits a second for each managed window it hides; the tests' windows are left unmanaged. Each
# test writes its results to a file, whose failures are said; a failure is said again at the
# end, and the package and the installer are made all the same.
results=$out/gui-results
rm -rf "$results" && mkdir -p "$results"
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
# The server started above has no display: the tests get one of their own.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
run_gui_tests() {
  local failed=0 name
  for name in $gui_tests; do
    if timeout 600 "$wine" "$bin/$name.exe" -o "Z:${results//\//\\}\\$name.txt,txt" \
      >"$results/$name.out" 2>&1; then
      echo "$name: $(grep -m1 '^Totals:' "$results/$name.txt")"
    else
      failed=1
      echo "$name FAILED: $(grep -m1 '^Totals:' "$results/$name.txt" 2>/dev/null || echo 'no results')"
      grep -A3 '^FAIL!' "$results/$name.txt" 2>/dev/null | sed 's/^/  /' || true
    fi
  done
  "$wineserver" -k 2>/dev/null || true
  return "$failed"
}
export gui_tests bin results wine wineserver LIBGL_ALWAYS_SOFTWARE=1
gui_failed=0
# xvfb-run's shell passes on no exported function: it goes in the command.
xvfb-run -a -s "-screen 0 1600x1200x24" bash -c "$(declare -f run_gui_tests); run_gui_tests" ||
  gui_failed=1
"$wine" reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1 || true
"$wineserver" -w

echo "== package and installer"
stage=$out/editor-stage
rm -rf "$stage" && mkdir -p "$stage/platforms" "$stage/styles" "$stage/doc/images"
cp "$bin/corvanta-model-editor.exe" "$out/cme/bin/corvanta-model.exe" "$stage/"
for dll in "${qt_dlls[@]}"; do cp "$bin/$dll.dll" "$stage/"; done
cp "$bin/platforms/qwindows.dll" "$stage/platforms/"
cp "$bin/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "${runtime[@]}" "$stage/"
cp docs/images/*.png "$stage/doc/images/"
/usr/bin/python3 - "$root/docs/user-guide.md" "$stage/doc/user-guide.html" <<'PY'
import sys, markdown
text = open(sys.argv[1], encoding="utf-8").read()
body = markdown.markdown(text, extensions=["tables", "fenced_code", "toc"])
page = ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
        "<title>Corvanta Model Editor: User Guide</title></head><body>\n" + body + "\n</body></html>\n")
open(sys.argv[2], "w", encoding="utf-8").write(page.replace('src="images/', 'src="images/'))
PY
# The example with its texture.
cp examples/* "$stage/doc/"
# The installer's file list: what it installs is what its uninstaller removes.
files=$out/installer-files.nsh
{
  echo '!macro InstallFiles'
  (cd "$stage" && find . -type d | sort) | while read -r d; do
    echo "  SetOutPath \"\$INSTDIR${d#.}\"" | tr '/' '\\'
    (cd "$stage/$d" && find . -maxdepth 1 -type f | sort) | while read -r f; do
      echo "  File \"$stage/${d#./}/${f#./}\"" | sed 's|//|/|g'
    done
  done
  echo '!macroend'
  echo '!macro UninstallFiles'
  (cd "$stage" && find . -type f | sort) | while read -r f; do
    echo "  Delete \"\$INSTDIR\\${f#./}\"" | tr '/' '\\'
  done
  (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r d; do
    echo "  RMDir \"\$INSTDIR\\${d#./}\"" | tr '/' '\\'
  done
  echo '!macroend'
} >"$files"
version=$(sed -n 's/^project(CorvantaModelEditor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=$root/dist/corvanta-model-editor-setup.exe
makensis -V2 -DSTAGE="$stage" -DFILES="$files" -DOUTFILE="$setup" -DVERSION="$version" \
  packaging/windows/installer.nsi
editor_zip=$root/dist/corvanta-model-editor-windows-x64.zip
rm -f "$editor_zip"
(cd "$stage" && zip -qr "$editor_zip" .)

echo "== install and uninstall under Wine"
installed='C:\Program Files\Corvanta Model Editor'
"$wine" "$setup" /S >/dev/null 2>&1
"$wineserver" -w
unix_installed=$("$wine" winepath -u "$installed" 2>/dev/null)
for f in corvanta-model-editor.exe corvanta-model.exe Qt6Widgets.dll platforms/qwindows.dll \
  doc/user-guide.html uninstall.exe; do
  [ -f "$unix_installed/$f" ] || { echo "the installer did not install $f" >&2 && exit 1; }
done
query() { "$wine" reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ\s*//p'; }
[ "$(query 'HKLM\Software\Classes\.xsi')" = CorvantaModelEditor.xsi ] &&
  [ "$(query 'HKLM\Software\Classes\.x')" = CorvantaModelEditor.x ] &&
  query 'HKLM\Software\Classes\CorvantaModelEditor.xsi\shell\open\command' |
  grep -qF 'corvanta-model-editor.exe" "%1"' ||
  { echo "the installer did not register the file types" >&2 && exit 1; }

echo "== the installed editor opens the example through its file type, shows it and saves it"
# As a user would, on a virtual screen with a window manager: the example is opened through its
# file association, the 3D view is looked at on a screenshot (the model's shades, not one
# colour), and File > Save As writes the .xsi file, which must hold the bytes the Linux tool
# converts the example to.
check=$out/user-check
rm -rf "$check" && mkdir -p "$check"
saved_windows=$("$wine" winepath -w "$check/crate.xsi" 2>/dev/null | tr -d '\r')
check_installed() {
  local wm window="" dialog="" i
  openbox >/dev/null 2>&1 &
  wm=$!
  "$wine" cmd /c start "" "$installed\\doc\\crate.x" >/dev/null 2>&1 &
  for i in $(seq 120); do
    window=$(xdotool search --name 'Corvanta Model Editor - .*crate[.]x' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 1
  done
  if [ -z "$window" ]; then
    echo "the editor did not open crate.x from its file type" >&2
    kill "$wm"
    return 1
  fi
  sleep 5
  import -window root "$check/opened.png"
  # The 3D view is the model window's top right quarter.
  local geometry colours
  geometry=$(xdotool getwindowgeometry --shell "$window")
  local WIDTH HEIGHT X Y
  eval "$(echo "$geometry" | grep -E '^(WIDTH|HEIGHT|X|Y)=')"
  colours=$(/usr/bin/convert "$check/opened.png" -crop \
    "$((WIDTH * 30 / 100))x$((HEIGHT * 30 / 100))+$((X + WIDTH * 64 / 100))+$((Y + HEIGHT * 15 / 100))" \
    -format %k info:)
  echo "the 3D view shows $colours colours (screenshot $check/opened.png)"
  xdotool windowactivate --sync "$window" key ctrl+shift+s
  for i in $(seq 30); do
    dialog=$(xdotool getactivewindow 2>/dev/null)
    [ -n "$dialog" ] && [ "$dialog" != "$window" ] && break
    sleep 1
  done
  sleep 1
  xdotool key Home shift+End
  xdotool type --delay 20 "$saved_windows"
  xdotool key Return
  for i in $(seq 30); do
    [ -s "$check/crate.xsi" ] && break
    sleep 1
  done
  sleep 1
  import -window root "$check/saved.png"
  "$wineserver" -k 2>/dev/null || true
  kill "$wm"
  [ "$colours" -ge 20 ] || { echo "the 3D view is empty" >&2 && return 1; }
  [ -s "$check/crate.xsi" ] || { echo "File > Save As wrote no crate.xsi" >&2 && return 1; }
}
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
export installed check saved_windows
xvfb-run -a -s "-screen 0 1600x1200x24" bash -c "$(declare -f check_installed); check_installed"
"$wineserver" -w
"$out/linux/bin/corvanta-model" convert "$root/examples/crate.x" "$check/linux.xsi" >/dev/null
cmp "$check/crate.xsi" "$check/linux.xsi" ||
  { echo "the editor saved other bytes than the Linux tool converts to" >&2 && exit 1; }
echo "The installed editor opened crate.x from its file type, showed it and saved it"

"$wine" "$unix_installed/uninstall.exe" /S "_?=$installed" >/dev/null 2>&1
"$wineserver" -w
left=$(find "$unix_installed" -mindepth 1 ! -name uninstall.exe 2>/dev/null | head -3 || true)
[ -z "$left" ] || { echo "the uninstaller left $left" >&2 && exit 1; }
[ -z "$(query 'HKLM\Software\Classes\.xsi')" ] ||
  { echo "the uninstaller left the file types registered" >&2 && exit 1; }
echo "Installed and uninstalled under Wine: files and file types"
echo "Done: $setup, $editor_zip"
if ((gui_failed)); then
  echo "Some of the editor's Qt tests failed under Wine (see above)" >&2
  exit 1
fi
