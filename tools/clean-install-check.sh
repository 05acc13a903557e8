#!/usr/bin/env bash
# Installs the Debian package on a clean Debian 12 root and checks that it runs there.
#
#   sudo tools/clean-install-check.sh [PACKAGE.deb] [ROOT]
#
# Makes a minimal bookworm root with debootstrap (in ROOT, or a temporary folder that is removed
# afterwards), installs the package with `apt-get install ./tqsl_*.deb` so apt has to fetch every
# dependency from the package's Depends, and then, as a normal user of that root and without a
# display: `tqsl --version` answers, `tqsl --create-database` writes an SQLite database into
# ~/.local/share/澄溪工资/data/, an unknown option exits with status 2, and no program, library
# or Qt plugin the program loads (xcb, sqlite) misses a shared library. CJK fonts, the Qt
# translations, the menu entry and the icon must be present.
#
# Not run by CI: it needs root, network access to a Debian mirror and several minutes. Run it by
# hand after changing the packaging. PACKAGE defaults to the newest build-pkg/tqsl_*.deb
# (`./build.sh package`); MIRROR (default http://deb.debian.org/debian) and SECURITY_MIRROR
# choose the mirrors; NO_RECOMMENDS=1 installs with --no-install-recommends, so only Depends counts;
# KEEP_ROOT=1 keeps a temporary root for a look around.
set -euo pipefail
cd "$(dirname "$0")/.."

MIRROR=${MIRROR:-http://deb.debian.org/debian}
SECURITY_MIRROR=${SECURITY_MIRROR:-http://deb.debian.org/debian-security}
SUITE=bookworm
USER_NAME=office

die() { echo "clean-install-check: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap and chroot)"
command -v debootstrap >/dev/null || die "debootstrap is not installed (apt-get install debootstrap)"

DEB=${1:-$(ls -t build-pkg/tqsl_*.deb 2>/dev/null | head -n 1)}
[ -n "$DEB" ] && [ -f "$DEB" ] || die "no package; run ./build.sh package first or name the .deb"
DEB=$(realpath "$DEB")

if [ -n "${2:-}" ]; then
  ROOT=$(realpath -m "$2")
  [ ! -e "$ROOT" ] || [ -z "$(ls -A "$ROOT")" ] || die "$ROOT is not empty; the check wants a clean root"
  mkdir -p "$ROOT"
  KEEP_ROOT=1
else
  ROOT=$(mktemp -d /tmp/tqsl-clean.XXXXXX)
fi
# The root's "/" must be open to the user and to apt's download user, not private like mktemp's.
chmod 755 "$ROOT"

MOUNTED=()
cleanup() {
  for ((i = ${#MOUNTED[@]} - 1; i >= 0; i--)); do umount -l "${MOUNTED[i]}" 2>/dev/null || true; done
  if [ "${KEEP_ROOT:-0}" != 1 ]; then
    rm -rf --one-file-system "$ROOT"
  else
    echo "clean-install-check: root kept in $ROOT"
  fi
}
trap cleanup EXIT

in_root() { chroot "$ROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
as_user() { in_root runuser -l "$USER_NAME" -c "$1"; }

echo "== debootstrap $SUITE into $ROOT"
debootstrap --variant=minbase "$SUITE" "$ROOT" "$MIRROR" >"$ROOT.debootstrap.log" 2>&1 \
  || { tail -n 20 "$ROOT.debootstrap.log" >&2; die "debootstrap failed (log: $ROOT.debootstrap.log)"; }
rm -f "$ROOT.debootstrap.log"
mount -t proc proc "$ROOT/proc" && MOUNTED+=("$ROOT/proc")
mount --bind /dev "$ROOT/dev" && MOUNTED+=("$ROOT/dev")
cp -L /etc/resolv.conf "$ROOT/etc/resolv.conf"
# The package is built against an up-to-date bookworm, so its Depends may ask for updated versions.
cat >"$ROOT/etc/apt/sources.list" <<EOF
deb $MIRROR $SUITE main
deb $MIRROR $SUITE-updates main
deb $SECURITY_MIRROR $SUITE-security main
EOF

echo "== apt-get install ./$(basename "$DEB")"
cp "$DEB" "$ROOT/tmp/"
in_root apt-get update -q
recommends=()
[ "${NO_RECOMMENDS:-0}" = 1 ] && recommends=(--no-install-recommends)
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${recommends[@]}" "./tmp/$(basename "$DEB")"
in_root dpkg-query -W -f='${Package} ${Version} ${Status}\n' tqsl

echo "== as user $USER_NAME, without a display"
in_root useradd -m -s /bin/bash "$USER_NAME"
as_user 'tqsl --version'
as_user 'tqsl --create-database'
DB="$ROOT/home/$USER_NAME/.local/share/澄溪工资/data/tqsl.db"
[ -s "$DB" ] || die "no database at ${DB#"$ROOT"}"
[ "$(head -c 15 "$DB")" = "SQLite format 3" ] || die "${DB#"$ROOT"} is not an SQLite database"
echo "database: ${DB#"$ROOT"} ($(stat -c %s "$DB") bytes)"
set +e
as_user 'tqsl --no-such-option' 2>/dev/null
status=$?
set -e
[ "$status" -eq 2 ] || die "an unknown option exited with $status, not 2"

echo "== shared libraries, plugins, fonts, menu entry"
for f in /usr/bin/tqsl /usr/bin/tqsl-sample-workshop '/usr/lib/*/tqsl/*.so' \
         '/usr/lib/*/qt6/plugins/platforms/libqxcb.so' '/usr/lib/*/qt6/plugins/sqldrivers/libqsqlite.so'; do
  for path in $ROOT$f; do
    [ -e "$path" ] || die "missing ${path#"$ROOT"}"
    missing=$(in_root ldd "${path#"$ROOT"}" | grep 'not found' || true)
    [ -z "$missing" ] || die "${path#"$ROOT"} misses: $missing"
  done
done
fonts=$(in_root dpkg-query -W -f='${Status}\n' fonts-wqy-microhei fonts-noto-cjk 2>/dev/null || true)
grep -q 'install ok installed' <<<"$fonts" || die "no Chinese font package"
[ -f "$ROOT/usr/share/qt6/translations/qtbase_zh_CN.qm" ] || die "no Chinese translation of Qt's own texts"
[ -f "$ROOT/usr/share/applications/tqsl.desktop" ] || die "no menu entry"
[ -f "$ROOT/usr/share/icons/hicolor/48x48/apps/tqsl.png" ] || die "no icon"

echo "clean-install-check: passed ($(basename "$DEB") on a clean $SUITE root)"
