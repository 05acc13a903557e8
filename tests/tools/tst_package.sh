#!/usr/bin/env bash
# The built Debian package, unpacked into a temporary root: the program runs from there without a
# display, keeps its database in the user's data folder, and the desktop entry is valid; Debian's
# package checker finds nothing above informational in it.
#   tst_package.sh <build folder>
set -euo pipefail
build=$1
deb=$(ls -t "$build"/tqsl_*.deb 2>/dev/null | head -n 1 || true)
if [ -z "$deb" ]; then
  echo "SKIP: no package built in $build (cmake --build $build --target package)"
  exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"
export HOME=$work/home XDG_DATA_HOME= XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen
unset XDG_DATA_HOME XDG_CONFIG_HOME DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
exe=$root/usr/bin/tqsl

for f in usr/bin/tqsl usr/bin/tqsl-sample-workshop usr/lib/*/tqsl/libtqsl_core.so usr/lib/*/tqsl/libtqsl_forms.so \
         usr/share/applications/tqsl.desktop usr/share/icons/hicolor/48x48/apps/tqsl.png \
         usr/share/icons/hicolor/256x256/apps/tqsl.png usr/share/man/man1/tqsl.1.gz usr/share/tqsl/rep/gzbar.json \
         "usr/share/tqsl/帮助文档.doc"; do
  # shellcheck disable=SC2086 # the multiarch folder is matched by the pattern
  set -- $root/$f
  [ -e "$1" ] || fail "the package lacks /$f"
done
[ -z "$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'post|pre')" ] || fail "the package has maintainer scripts"

# Errors and warnings fail; informational tags (the sanitizer build has no _FORTIFY_SOURCE) pass.
command -v lintian >/dev/null || fail "lintian is not installed (./build.sh test installs it)"
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || { cat "$work/lintian" >&2; fail "lintian: errors or warnings"; }
deps=$(dpkg-deb -f "$deb" Depends)
case "$deps" in *libqt6widgets6*) ;; *) fail "Depends lacks the Qt libraries: $deps" ;; esac

version=$("$exe" --version) || fail "--version failed"
case "$version" in *11.*) ;; *) fail "--version answered: $version" ;; esac

status=0
"$exe" --no-such-option >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "an unknown option exited with $status"
grep -q -- '--create-database' "$work/err" || fail "an unknown option printed no usage"

"$exe" --create-database || fail "--create-database failed"
db=$(find "$HOME/.local/share" -name tqsl.db)
[ -n "$db" ] || fail "no database in the user's data folder"
[ ! -e "$root/usr/bin/data" ] || fail "the database was written beside the installed executable"
status=0
"$exe" --create-database 2>/dev/null || status=$?
[ "$status" -eq 1 ] || fail "a second --create-database exited with $status"

# The sample workshop, the first start's other offer, runs from the package too.
"$root/usr/bin/tqsl-sample-workshop" --employees 3 --records 10 "$work/sample.db" >/dev/null \
  || fail "tqsl-sample-workshop failed"

desktop-file-validate "$root/usr/share/applications/tqsl.desktop" || fail "the desktop entry is not valid"
echo "PASS: $(basename "$deb"): $deps"
