#!/usr/bin/env bash
# Regenerates the icon images and the notification sounds in res/ from their
# sources: kestrova.svg and make-sounds.py. The results are committed, so only
# someone who changes a source needs to run this (it needs rsvg-convert from
# librsvg2-bin and python3).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" kestrova.svg --output "kestrova-$size.png"
done
python3 make-sounds.py .
