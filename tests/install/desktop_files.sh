#!/usr/bin/env bash
# The desktop entry and the AppStream metadata validate, alone and as installed beside the icons,
# and agree with each other, with the launcher and with the project's version.
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
share=$prefix/share
desktop=$(find "$share/applications" -name '*.desktop')
metainfo=$(find "$share/metainfo" -name '*.metainfo.xml')
[ "$(echo "$desktop" | wc -w)" = 1 ] || fail "expected one desktop entry, found: $desktop"
[ "$(echo "$metainfo" | wc -w)" = 1 ] || fail "expected one metainfo file, found: $metainfo"

step "desktop-file-validate"
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate has remarks: $out"

step "the entry's fields"
field()
{
    sed -n "s/^$1=//p" "$desktop"
}
[ "$(field Exec)" = "tarnivo %f" ] && [ -x "$prefix/bin/tarnivo" ] || fail "Exec=$(field Exec) is not the installed launcher with a file"
# Offered under "Open With" for a text export, never made the default for text files: that is the
# user's choice in mimeapps.list, which nothing installed writes.
[ "$(field MimeType)" = "text/plain;" ] || fail "MimeType=$(field MimeType)"
! find "$share" -name 'mimeapps.list' -o -name '*defaults.list' | grep -q . || fail "a default-application list is installed"
[ "$(field 'Categories')" = "Office;Finance;" ] || fail "Categories=$(field Categories)"
for key in Name 'Name\[zh_CN\]' 'Comment\[zh_CN\]'; do
    [ -n "$(field "$key")" ] || fail "no $key"
done
icon=$(field Icon)
for size in 16 32 48 128 256; do
    file "$share/icons/hicolor/${size}x$size/apps/$icon.png" | grep -q "PNG image data, $size x $size," ||
        fail "no ${size}x$size icon named $icon"
done
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon named $icon"

step "appstreamcli validate"
appstreamcli validate --no-net "$metainfo" >&2 || fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$prefix" >&2 || fail "appstreamcli validate-tree"
for element in id name summary description metadata_license project_license launchable content_rating releases; do
    grep -q "<$element[ >/]" "$metainfo" || fail "the metainfo has no <$element>"
done
element()
{
    sed -n "s:.*<$1>\(.*\)</$1>.*:\1:p" "$metainfo"
}
[ "$(element project_license)" = MIT ] || fail "project_license is $(element project_license), the project's is MIT"
[ "$(element metadata_license)" = CC0-1.0 ] || fail "metadata_license is $(element metadata_license)"
id=$(element id)
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "metainfo file name and id $id differ"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $(basename "$desktop")"
latest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$latest" = "$version" ] || fail "the newest release in the metainfo is $latest, the project is $version"

echo "PASS"
