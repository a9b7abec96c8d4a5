#!/bin/sh
# Makes the start and end videos of the front end (dist/videos/start.mp4 and
# dist/videos/ende.mp4) from the program's logo and name: a still picture that
# fades in and out, VP9 in MP4 without sound, about ten kilobytes each. VP9
# because both sides decode it with what the program already needs: Chromium,
# and WebKitGTK through GStreamer's "good" plugins (H.264 would need the libav
# plugins there). Run by hand when the logo or name changes; the results are
# committed, so that neither the build nor the tests need a video encoder.
#
# Needs: ffmpeg (Debian's, with librsvg and libvpx) and the DejaVu fonts.
set -eu
cd "$(dirname "$0")/.."
ziel=dist/videos
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
mkdir -p "$ziel"

# The logo as the page draws it (the symbol "zelto": a rounded square with a
# Z), in the accent colour on the window's background colour.
bild() { # TEXT UNTERTEXT
  cat <<EOF
<svg xmlns="http://www.w3.org/2000/svg" width="640" height="360" viewBox="0 0 640 360">
  <rect width="640" height="360" fill="rgb(5,11,28)"/>
  <g transform="translate(236 62) scale(7)" fill="none" stroke="#5b93ff" stroke-width="1.75"
     stroke-linecap="round" stroke-linejoin="round">
    <rect x="3" y="3" width="18" height="18" rx="4"/>
    <path d="M8 8h8l-8 8h8"/>
  </g>
  <text x="320" y="270" text-anchor="middle" fill="#e7edf9" font-family="DejaVu Sans" font-weight="bold"
        font-size="44">$1</text>
  <text x="320" y="312" text-anchor="middle" fill="#9aa9c8" font-family="DejaVu Sans" font-size="22">$2</text>
</svg>
EOF
}

video() { # NAME SEKUNDEN TEXT UNTERTEXT
  bild "$3" "$4" >"$arbeit/$1.svg"
  aus=$(echo "$2 - 0.6" | bc)
  ffmpeg -v error -y -loop 1 -framerate 10 -i "$arbeit/$1.svg" -t "$2" \
    -vf "format=yuv420p,fade=t=in:st=0:d=0.6,fade=t=out:st=$aus:d=0.6" \
    -c:v libvpx-vp9 -b:v 0 -crf 50 -deadline best -row-mt 0 \
    -movflags +faststart -map_metadata -1 -fflags +bitexact -flags:v +bitexact \
    "$ziel/$1.mp4"
}

video start 3 "Zelto" "E-Rechnungen aus PDF"
video ende 3 "Zelto" "Bis bald"
ls -l "$ziel"
