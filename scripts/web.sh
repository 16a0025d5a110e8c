#!/usr/bin/env bash
# Builds the browser game and serves it on a local port: open the address it
# prints. With --build it only builds, and prints the folder to serve as its
# last line. PORT=8080 scripts/web.sh picks the port.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_only=0
[ "${1:-}" = "--build" ] && build_only=1
scripts/setup.sh >&2
scripts/setup-web.sh >&2
# Debian's Emscripten finds its JavaScript tools (acorn) here.
export NODE_PATH=/usr/share/nodejs
cmake --preset web >&2
jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6
cmake --build --preset web -j"$jobs" >&2

site=$root/build/web/site
rm -rf "$site"
mkdir -p "$site/fonts" "$site/icons"
cp web/index.html web/host.js web/storage.js web/replays.js web/daily.js web/field.js web/backdrop.js web/style.css web/manifest.webmanifest "$site/"
cp build/web/eightgrounds_web.js build/web/eightgrounds_web.wasm "$site/"
# Every picture in one file the page fetches at once (sprites.pack, the SVG
# files one after another) and where each lies in it (sprites.json: name ->
# [offset, length] in bytes). The page takes each picture as a slice of the
# pack: nothing to parse but the small index.
python3 - assets/sprites "$site/sprites.pack" "$site/sprites.json" <<'PY'
import json, pathlib, sys
index, pack = {}, bytearray()
for p in sorted(pathlib.Path(sys.argv[1]).glob("*.svg")):
    data = p.read_bytes()
    index[p.stem] = [len(pack), len(data)]
    pack += data
pathlib.Path(sys.argv[2]).write_bytes(pack)
pathlib.Path(sys.argv[3]).write_text(json.dumps(index, separators=(",", ":")), encoding="utf-8")
PY
cp web/icons/icon.svg "$site/icons/"
convert -background none web/icons/icon.svg -resize 192x192 "$site/icons/icon-192.png"
convert -background none web/icons/icon.svg -resize 512x512 "$site/icons/icon-512.png"

# The fonts, cut down to the characters the game and the page draw: printable
# ASCII and whatever else appears in the sources' texts.
chars=$(python3 - <<'PY'
import pathlib
seen = {chr(c) for c in range(0x20, 0x7f)}
for folder in ("src", "web"):
    for p in pathlib.Path(folder).rglob("*"):
        if p.suffix in (".cpp", ".h", ".html", ".js"):
            seen.update(ch for ch in p.read_text(encoding="utf-8") if ord(ch) > 0x7f)
seen.update("\u2014\u00d7")
print(",".join(f"U+{ord(c):04X}" for c in sorted(seen)))
PY
)
for face in DejaVuSans-Bold DejaVuSerif-Bold; do
  src=/usr/share/fonts/truetype/dejavu/$face.ttf
  [ -f "$src" ] || { echo "web.sh: $src is missing (package fonts-dejavu-core)" >&2; exit 1; }
  /usr/bin/python3 -m fontTools.subset "$src" --unicodes="$chars" --flavor=woff2 \
    --layout-features='kern,liga' --drop-tables+=FFTM --output-file="$site/fonts/$face.woff2"
done

# The offline cache: every file of the site, and a version that changes with
# any of them.
(
  cd "$site"
  files=$(find . -type f ! -name sw.js | sed 's|^\./||' | sort)
  version=$(cat $files | sha256sum | cut -c1-16)
  list=$(printf '"./"'; for f in $files; do printf ',\n  "%s"' "$f"; done)
  python3 - "$root/web/sw.js" "$version" "$list" > sw.js <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
print(text.replace("@VERSION@", sys.argv[2]).replace("@FILES@", "[\n  " + sys.argv[3] + "\n]"), end="")
PY
)

if [ "$build_only" = 1 ]; then
  echo "$site"
  exit 0
fi
port=${PORT:-8000}
echo "Eight Grounds: open http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
