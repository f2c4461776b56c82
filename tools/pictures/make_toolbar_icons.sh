#!/usr/bin/env bash
# Draws the toolbar images (24 x 24 pixels, transparent background) into
# res/toolbar/ with ImageMagick. The PNG files are committed; run this script
# again only after changing a drawing.
set -euo pipefail

out="$(cd "$(dirname "$0")/../.." && pwd)/res/toolbar"
mkdir -p "$out"

# Colours.
ink='#303030'
blue='#2a6fdb'
lightblue='#bcd6f5'
green='#2e9e44'
red='#d23a2a'
yellow='#f0c020'
darkyellow='#c89a10'
grey='#8a8a8a'
lightgrey='#d8d8d8'
paper='#ffffff'
tan='#e8d7a8'

# icon NAME DRAW-OPTIONS...: one 24 x 24 image drawn with convert's -draw.
icon() {
    local name="$1"
    shift
    convert -size 24x24 xc:none "$@" -define png:exclude-chunks=date,time "PNG32:$out/$name.png"
}

# Pieces shared by several images.
page=(-fill "$paper" -stroke "$ink" -strokewidth 1 -draw "polygon 5.5,2.5 14.5,2.5 18.5,6.5 18.5,21.5 5.5,21.5"
      -fill none -draw "polyline 14.5,2.5 14.5,6.5 18.5,6.5")
magnifier=(-fill "$lightblue" -stroke "$ink" -strokewidth 2 -draw "circle 10,10 10,4"
           -strokewidth 3.5 -draw "line 14.5,14.5 20.5,20.5")
sheet=(-fill "$tan" -stroke "$ink" -strokewidth 1 -draw "rectangle 2.5,4.5 19.5,19.5"
       -stroke "$grey" -draw "line 8.5,5 8.5,19 line 14,5 14,19 line 3,10 19,10 line 3,15 19,15")
ruler=(-fill "$paper" -stroke "$ink" -strokewidth 1 -draw "rectangle 1.5,15.5 22.5,19.5"
       -fill "$ink" -stroke none -draw "rectangle 2,16 6,19 rectangle 10,16 14,19 rectangle 18,16 22,19")
mountain=(-fill "$grey" -stroke "$ink" -strokewidth 1 -draw "polygon 1.5,20.5 8.5,7.5 12.5,13.5 15.5,9.5 22.5,20.5"
          -fill "$ink" -stroke none -draw "polygon 8.5,7.5 11,20.5 1.5,20.5"
          -draw "polygon 15.5,9.5 17.5,20.5 12,20.5 12.5,13.5")
house=(-fill "$paper" -stroke "$ink" -strokewidth 1 -draw "rectangle 5.5,11.5 18.5,20.5"
       -fill "$red" -draw "polygon 2.5,12.5 12,3.5 21.5,12.5"
       -fill "$darkyellow" -draw "rectangle 10.5,15.5 13.5,20.5")
plus_badge=(-stroke "$green" -strokewidth 3 -draw "line 18,12 18,22 line 13,17 23,17")
minus_badge=(-stroke "$red" -strokewidth 3 -draw "line 13,17 23,17")

# File and edit.
icon file_new "${page[@]}" -stroke "$green" -strokewidth 2 -draw "line 12,10 12,18 line 8,14 16,14"
icon file_open -fill "$darkyellow" -stroke "$ink" -strokewidth 1 -draw "polygon 2.5,5.5 8.5,5.5 10.5,7.5 19.5,7.5 19.5,19.5 2.5,19.5" \
    -fill "$yellow" -draw "polygon 5.5,10.5 22.5,10.5 19.5,19.5 2.5,19.5"
icon file_save -fill "$blue" -stroke "$ink" -strokewidth 1 -draw "roundrectangle 3.5,3.5 20.5,20.5 2,2" \
    -fill "$paper" -draw "rectangle 7.5,3.5 16.5,9.5" -fill "$lightgrey" -draw "rectangle 7.5,13.5 16.5,20.5" \
    -fill "$ink" -stroke none -draw "rectangle 13,5 15,8"
icon file_print -fill "$paper" -stroke "$ink" -strokewidth 1 -draw "rectangle 6.5,2.5 17.5,9.5" \
    -fill "$grey" -draw "roundrectangle 2.5,8.5 21.5,17.5 2,2" -fill "$paper" -draw "rectangle 6.5,14.5 17.5,21.5" \
    -stroke "$grey" -draw "line 8.5,17 15.5,17 line 8.5,19 15.5,19" -fill "$green" -stroke none -draw "circle 18,11 18,12"
icon edit_undo -fill none -stroke "$blue" -strokewidth 2.5 -draw "path 'M 19,19 C 19,11 15,8 8,8'" \
    -fill "$blue" -stroke none -draw "polygon 2,8 9,2.5 9,13.5"
icon edit_redo -fill none -stroke "$blue" -strokewidth 2.5 -draw "path 'M 5,19 C 5,11 9,8 16,8'" \
    -fill "$blue" -stroke none -draw "polygon 22,8 15,2.5 15,13.5"
icon edit_cut -stroke "$ink" -strokewidth 1.5 -draw "line 9,14 16,2 line 15,14 8,2" \
    -fill none -stroke "$red" -strokewidth 2 -draw "circle 7,18 7,21 circle 17,18 17,21"
icon edit_copy -fill "$paper" -stroke "$ink" -strokewidth 1 -draw "rectangle 3.5,2.5 14.5,16.5" -draw "rectangle 9.5,7.5 20.5,21.5" \
    -stroke "$grey" -draw "line 12,11 18,11 line 12,14 18,14 line 12,17 18,17"
icon edit_paste -fill "$darkyellow" -stroke "$ink" -strokewidth 1 -draw "roundrectangle 3.5,3.5 17.5,20.5 1,1" \
    -fill "$lightgrey" -draw "rectangle 7.5,1.5 13.5,5.5" -fill "$paper" -draw "rectangle 10.5,9.5 21.5,22.5" \
    -stroke "$grey" -draw "line 13,13 19,13 line 13,16 19,16 line 13,19 19,19"
icon options_preferences -fill none -stroke "$grey" -strokewidth 4 -draw "stroke-dasharray 3,3.28 circle 12,12 12,4" \
    -fill "$grey" -stroke "$ink" -strokewidth 1 -draw "circle 12,12 12,5.5" -fill "$paper" -draw "circle 12,12 12,9"
icon help_about -fill "$blue" -stroke none -draw "circle 12,12 12,2" -fill "$paper" \
    -draw "rectangle 10.5,10 13.5,18.5 circle 12,6.5 12,4.8"

# Map tool modes and drawing.
icon mode_select -fill "$paper" -stroke "$ink" -strokewidth 1 -draw "polygon 6.5,2.5 6.5,19.5 10.5,15.5 13.5,21.5 16,20.3 13,14.5 18.5,14.5"
icon mode_move -fill "$ink" -stroke "$ink" -strokewidth 2 -draw "line 12,4 12,20 line 4,12 20,12" -stroke none \
    -draw "polygon 12,1 8,5.5 16,5.5 polygon 12,23 8,18.5 16,18.5 polygon 1,12 5.5,8 5.5,16 polygon 23,12 18.5,8 18.5,16"
icon mode_zoom "${magnifier[@]}"
icon draw_waypoint -stroke "$ink" -strokewidth 2 -draw "line 6,2 6,22" -fill "$red" -stroke "$ink" -strokewidth 1 \
    -draw "polygon 7,2.5 19.5,6.5 7,10.5"
icon draw_route -fill none -stroke "$blue" -strokewidth 2 -draw "polyline 3,20 9,9 15,15 21,4" \
    -fill "$paper" -stroke "$ink" -strokewidth 1 -draw "circle 3,20 3,22 circle 9,9 9,11 circle 15,15 15,17 circle 21,4 21,6"
icon draw_track -fill none -stroke "$red" -strokewidth 2 -draw "path 'M 2,20 C 5,6 9,6 11,12 S 17,20 22,4'"
icon mode_erase -fill "#f29cb4" -stroke "$ink" -strokewidth 1 -draw "polygon 3.5,14.5 12.5,5.5 20.5,13.5 11.5,22.5" \
    -fill "$paper" -draw "polygon 3.5,14.5 7.5,10.5 15.5,18.5 11.5,22.5"
icon mode_split -fill none -stroke "$blue" -strokewidth 2.5 -draw "line 2,20 9,13 line 15,11 22,4" \
    -stroke "$red" -strokewidth 2 -draw "line 8,6 16,18"
icon mode_link -fill none -stroke "$ink" -strokewidth 2.5 -draw "roundrectangle 2,8 13,16 4,4 roundrectangle 11,8 22,16 4,4"
icon mode_insert -fill none -stroke "$blue" -strokewidth 2 -draw "polyline 2,20 12,11 22,20" \
    -fill "$green" -stroke none -draw "circle 12,11 12,7.5" -stroke "$paper" -strokewidth 1.5 -draw "line 12,9 12,13 line 10,11 14,11"
icon mode_sync -fill none -stroke "$blue" -strokewidth 2 -draw "path 'M 2,18 C 8,4 14,22 22,8'" \
    -stroke "$red" -strokewidth 1.5 -draw "line 12,2 12,22" -fill "$red" -stroke none -draw "circle 12,13 12,15.5"
icon mode_branch -fill none -stroke "$blue" -strokewidth 2.5 -draw "line 12,22 12,12 line 12,12 4,3 line 12,12 20,3" \
    -fill "$green" -stroke "$ink" -strokewidth 1 -draw "circle 12,12 12,14.5"
icon mode_map_select -fill "$tan" -stroke "$green" -strokewidth 1.5 -draw "stroke-dasharray 3,2 rectangle 2.5,2.5 17.5,17.5" \
    -fill "$paper" -stroke "$ink" -strokewidth 1 -draw "stroke-dasharray none polygon 11.5,9.5 11.5,22.5 14.5,19.5 16.5,23.5 18.5,22.5 16.5,18.5 20.5,18.5"

# Zoom and scale.
icon zoom_in "${magnifier[@]}" -stroke "$ink" -strokewidth 2 -draw "line 10,6.5 10,13.5 line 6.5,10 13.5,10"
icon zoom_out "${magnifier[@]}" -stroke "$ink" -strokewidth 2 -draw "line 6.5,10 13.5,10"
icon zoom_100 -fill "$lightblue" -stroke "$ink" -strokewidth 1.5 -draw "circle 10,10 10,1.5" \
    -strokewidth 3.5 -draw "line 16,16 21.5,21.5" \
    -fill "$ink" -stroke none -font DejaVu-Sans-Condensed-Bold -pointsize 9 -draw "text 3.6,13.5 '1:1'"
icon scale_in "${ruler[@]}" -stroke "$green" -strokewidth 3 -draw "line 12,2 12,13 line 6.5,7.5 17.5,7.5"
icon scale_out "${ruler[@]}" -stroke "$red" -strokewidth 3 -draw "line 6.5,7.5 17.5,7.5"
icon map_refresh -fill none -stroke "$green" -strokewidth 2.5 -draw "arc 4,4 20,20 60 345" \
    -fill "$green" -stroke none -draw "polygon 20,15 15.5,8.5 23.5,8.5"

# Map sources and navigation.
icon map_world -fill "$lightblue" -stroke "$blue" -strokewidth 1.5 -draw "circle 12,12 12,2.5" \
    -fill "$green" -stroke none -draw "polygon 6,7 11,5 12,9 9,12 10,16 7,17 5,12" -draw "polygon 14,6 18,8 19,13 16,18 14,14 15,11" \
    -fill none -stroke "$blue" -strokewidth 1 -draw "ellipse 12,12 4,9.5 0 360 line 2.5,12 21.5,12"
icon map_raster -stroke "$ink" -strokewidth 1 -fill "#7fbf6a" -draw "rectangle 2.5,2.5 11.5,11.5" \
    -fill "$tan" -draw "rectangle 12.5,2.5 21.5,11.5" -fill "$lightblue" -draw "rectangle 2.5,12.5 11.5,21.5" \
    -fill "#a8d890" -draw "rectangle 12.5,12.5 21.5,21.5"
icon map_garmin -fill "#f4f0e0" -stroke "$ink" -strokewidth 1 -draw "rectangle 2.5,2.5 21.5,21.5" \
    -fill none -stroke "$ink" -strokewidth 4 -draw "line 3,16 21,8 line 9,3 14,21" \
    -stroke "$yellow" -strokewidth 2 -draw "line 3,16 21,8 line 9,3 14,21"
icon map_prev "${sheet[@]}" -fill "$blue" -stroke "$paper" -strokewidth 1 -draw "polygon 3,12 11,5 11,9.5 17,9.5 17,14.5 11,14.5 11,19"
icon map_next "${sheet[@]}" -fill "$blue" -stroke "$paper" -strokewidth 1 -draw "polygon 19,12 11,5 11,9.5 5,9.5 5,14.5 11,14.5 11,19"
icon map_goto_home "${house[@]}"
icon map_goto_position -fill none -stroke "$red" -strokewidth 2 -draw "circle 12,12 12,5" \
    -stroke "$ink" -strokewidth 1.5 -draw "line 12,1 12,8 line 12,16 12,23 line 1,12 8,12 line 16,12 23,12"
icon map_set_home -fill "$paper" -stroke "$ink" -strokewidth 1 -draw "rectangle 3.5,10.5 14.5,19.5" \
    -fill "$red" -draw "polygon 1.5,11.5 9,4.5 16.5,11.5" "${plus_badge[@]}"
icon map_lock -fill none -stroke "$grey" -strokewidth 2.5 -draw "roundrectangle 7,3 17,15 5,5" \
    -fill "$yellow" -stroke "$ink" -strokewidth 1 -draw "roundrectangle 4.5,10.5 19.5,21.5 1.5,1.5" \
    -fill "$ink" -stroke none -draw "circle 12,15 12,16.5 rectangle 11.3,15 12.7,19"

# Map management.
icon map_raster_explorer "${sheet[@]}" -fill "$lightblue" -stroke "$ink" -strokewidth 1.5 -draw "circle 14,14 14,9.5" \
    -strokewidth 3 -draw "line 17.5,17.5 22,22"
icon map_import "${sheet[@]}" -fill "$green" -stroke "$paper" -strokewidth 1 -draw "polygon 12,21 5,13 9.5,13 9.5,2 14.5,2 14.5,13 19,13"
icon map_export "${sheet[@]}" -fill "$blue" -stroke "$paper" -strokewidth 1 -draw "polygon 23,12 15,5 15,9.5 6,9.5 6,14.5 15,14.5 15,19"
icon map_download -fill "$lightgrey" -stroke "$ink" -strokewidth 1 -draw "rectangle 2.5,17.5 21.5,21.5" \
    -fill "$green" -stroke "$ink" -draw "polygon 12,18 4,10 9,10 9,2 15,2 15,10 20,10"
icon map_info "${sheet[@]}" -fill "$blue" -stroke "$paper" -strokewidth 1 -draw "circle 15.5,15.5 15.5,7" \
    -fill "$paper" -stroke none -draw "rectangle 14.5,14 16.5,20 circle 15.5,11.5 15.5,10.3"

# Relief shading.
icon shading_enable "${mountain[@]}" -fill "$yellow" -stroke "$darkyellow" -strokewidth 1 -draw "circle 19,5 19,8"
icon shading_reduce "${mountain[@]}" "${minus_badge[@]}"
icon shading_improve "${mountain[@]}" "${plus_badge[@]}"

echo "toolbar images written to $out"
