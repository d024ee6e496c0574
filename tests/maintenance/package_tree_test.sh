#!/bin/sh
# Builds the pendant's Debian package from the build folder, unpacks it into a scratch root
# with dpkg -x and checks the run-time tree and the package's fields.
#   package_tree_test.sh BUILD_DIR PACKAGE_NAME VERSION INSTALL_ROOT [PROGRAM...]
# PROGRAM: further paths below INSTALL_ROOT that must be executable (the built program).
set -eu
build="$1"; name="$2"; version="$3"; root="$4"
shift 4

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(find "$scratch/out" -maxdepth 1 -name '*.deb' | head -n 1)
[ -n "$deb" ] || { echo "no package was made"; cat "$scratch/cpack.log"; exit 1; }

fail=0
check_field() {
    value=$(dpkg-deb --field "$deb" "$1")
    [ "$value" = "$2" ] || { echo "field $1 is '$value', expected '$2'"; fail=1; }
}
check_field Package "$name"
check_field Version "$version"

dpkg -x "$deb" "$scratch/root"
tree="$scratch/root$root"
for path in \
    _uiFiles/TP_9.ui _uiFiles/encoder_resetter.ui image/Main/TP_GUI_BG.png Font/esamanru-Bold.ttf \
    dist/org dist/Buzzer_Sound.mp3 \
    dist/opt_k730_tools/preprocessor.py dist/opt_k730_lib/libk730shm.so \
    Update_files/opt_k730_tools/preprocessor.py Update_files/opt_k730_tools/read_position.py \
    Update_files/opt_k730_tools/socket_checker.py Update_files/opt_k730_tools/socket_checker.sh \
    Update_files/opt_k730_tools/mode_checker.py Update_files/opt_k730_lib/libk730shm.so \
    Update_files/usr_lib_python2.7_sitepackage/k730sys.py \
    Update_files/usr_lib_python2.7_sitepackage/kovateach.py \
    Update_files/etc_init.d/S99-mode_checker; do
    [ -f "$tree/$path" ] || { echo "missing in the package: $root/$path"; fail=1; }
done
[ -x "$tree/Update_files/etc_init.d/S99-mode_checker" ] || { echo "start script is not executable"; fail=1; }
for program in "$@"; do
    [ -x "$tree/$program" ] || { echo "missing or not executable in the package: $root/$program"; fail=1; }
done
[ "$fail" = 0 ] && echo "package $(basename "$deb") holds the pendant's tree"
exit "$fail"
