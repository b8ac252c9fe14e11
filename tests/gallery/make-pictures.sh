#!/bin/sh
# Renders every gallery document into docs/images/gallery-<name>.png, in
# the view the document opens in, at one and a half times the handheld's
# 2D view (240 x 161), so the pictures of the guides match the documents.
#   tests/gallery/make-pictures.sh [BUILD_DIR]
set -e
build=${1:-build}
cli="$build/src/cli/grafivo-cli"
for doc in examples/*.crb; do
    name=$(basename "$doc" .crb)
    "$cli" render "$doc" "docs/images/gallery-$name.png" --size 360x240
    echo "docs/images/gallery-$name.png"
done
