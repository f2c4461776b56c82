#!/usr/bin/env bash
# Makes the Garmin test maps from small synthetic towns with Debian's mkgmap
# (apt-get install mkgmap). The outputs are committed, so the tests need no Java;
# run this again only to change them.
#
#   town6.img     map 12345678 "TEST MAP", 6-bit labels, with roads (NET, NOD)
#   town1252.img  the same with code page 1252
#   townutf8.img  the same in Unicode
#   gmapsupp.img  tiles 10000001 and 00000002 with a TYP and the search index
#   folder/       a map folder: tiles 10000001 and 00000002, a TDB and the
#                 overview map 63240000
#   routing_town.img  map 52000001, a routable street grid with one-way,
#                 toll and closed streets, a track, a ferry and turn
#                 restrictions; routing_town.txt is its road topology
#   routing_tiles.img  a larger grid split into three tiles (52100001-3) by
#                 mkgmap-splitter (apt-get install mkgmap-splitter), for the
#                 nodes on tile borders
#   routing_plain.img  the routing town without --route: roads, no NOD
#   routing_grid.img   map 53000001, a jittered 40 x 40 street grid whose
#                 roads all have speed class 0 (style "grid");
#                 routing_grid.txt is its junctions and the shortest routes
#                 between 50 pairs of them (make_routing_grid.py)
#   routing_grid_tiles.img  the same grid in three tiles (53100001-3)
#   routing_restricted.img  map 53200001, an 8 x 8 grid of the same kind with
#                 no-left-turn restrictions at six junctions (style "grid");
#                 routing_restricted.txt is its junctions and the shortest
#                 legal car routes between 80 pairs of positions near
#                 junctions (make_restricted_grid.py)
#   routing_parallel.img  map 52000003, two parallel residential roads
#                 0.001 degrees apart, not joined
#   routing_circle.img  map 52000004, a residential roundabout "Ring" with
#                 "West Road" and "East Road" leaving it
#   address_town.img  tiles 54000001-2 (make_address_town.py, style
#                 "address") with the search index and house numbers;
#                 address_town.txt lists the house-number nodes
#   address_folder/  the same as a map folder: tiles, TDB, MDX, the
#                 index image 54000000_mdr.img and overview map 54000000
#   address_plain.img  the same two tiles without --index
#   search_town.img  tile 54100001 (make_search_town.py, style "search"):
#                 210 hamlets, a line and an area of type 0x16, a postcode
#                 of the address town in another town; with the index
#   border_street.img  tile 54200001 (make_border_street.py, style
#                 "address"): one street of 267 points whose 66 number
#                 ranges name eight villages; with the index
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 "$here/make_town.py" "$work/town.osm" 47.60 9.40
python3 "$here/make_town.py" "$work/east.osm" 47.60 9.42 " East"

common=(--style-file="$here/style" --style=test --route --net
        --mapname=12345678 --description="TEST MAP" --country-name=TESTLAND --country-abbr=TL)
mk() { # output name, options...
    local name="$1"; shift
    rm -rf "$work/out" && mkdir "$work/out"
    (cd "$work/out" && mkgmap "${common[@]}" "$@")
    cp "$work/out/12345678.img" "$here/$name"
}
mk town6.img "$work/town.osm"
mk town1252.img --code-page=1252 "$work/town.osm"
mk townutf8.img --unicode "$work/town.osm"

# Two tiles with a TYP and the index in one gmapsupp.
rm -rf "$work/out" && mkdir "$work/out"
(cd "$work/out" && mkgmap "${common[@]}" --code-page=1252 --gmapsupp --index --family-id=1234 \
    --mapname=10000001 "$work/town.osm" --mapname=00000002 "$work/east.osm" "$here/t.txt")
cp "$work/out/gmapsupp.img" "$here/gmapsupp.img"

# A map folder with its map-set description and overview map.
rm -rf "$work/out" "$here/folder" && mkdir "$work/out" "$here/folder"
(cd "$work/out" && mkgmap "${common[@]}" --code-page=1252 --tdbfile --family-id=1234 \
    --overview-mapname=63240000 --mapname=10000001 "$work/town.osm" --mapname=00000002 "$work/east.osm")
cp "$work/out"/*.img "$work/out"/*.tdb "$here/folder/"
ls -l "$here"/*.img "$here/folder"

# The routing town and its topology.
python3 "$here/make_routing_town.py" "$work/routing.osm" "$here/routing_town.txt" 47.70 9.50 5 5 0.002
rm -rf "$work/out" && mkdir "$work/out"
(cd "$work/out" && mkgmap --style-file="$here/style" --style=test --route --net \
    --mapname=52000001 --description="ROUTING TOWN" "$work/routing.osm")
cp "$work/out/52000001.img" "$here/routing_town.img"
rm -rf "$work/out" && mkdir "$work/out"
(cd "$work/out" && mkgmap --style-file="$here/style" --style=test --net \
    --mapname=52000002 --description="PLAIN TOWN" "$work/routing.osm")
cp "$work/out/52000002.img" "$here/routing_plain.img"

# A larger grid in three tiles.
rm -rf "$work/split" && mkdir "$work/split"
python3 "$here/make_routing_town.py" "$work/split/big.osm" "$work/split/big.txt" 47.70 9.50 6 20 0.006
(cd "$work/split" && mkgmap-splitter --num-tiles=3 --mapid=52100001 --output=xml --resolution=16 big.osm)
rm -rf "$work/out" && mkdir "$work/out"
(cd "$work/out" && mkgmap --style-file="$here/style" --style=test --route --net --gmapsupp --family-id=5210 \
    --description="ROUTING TILES" "$work/split"/5210000?.osm.gz)
cp "$work/out/gmapsupp.img" "$here/routing_tiles.img"

# The grid, as one tile and as three.
python3 "$here/make_routing_grid.py" "$work/grid.osm" "$here/routing_grid.txt"
rm -rf "$work/out" && mkdir "$work/out"
(cd "$work/out" && mkgmap --style-file="$here/style" --style=grid --route --net \
    --mapname=53000001 --description="ROUTING GRID" "$work/grid.osm")
cp "$work/out/53000001.img" "$here/routing_grid.img"
rm -rf "$work/split" && mkdir "$work/split"
cp "$work/grid.osm" "$work/split/"
(cd "$work/split" && mkgmap-splitter --num-tiles=3 --mapid=53100001 --output=xml --resolution=16 grid.osm)
rm -rf "$work/out" && mkdir "$work/out"
(cd "$work/out" && mkgmap --style-file="$here/style" --style=grid --route --net --gmapsupp --family-id=5310 \
    --description="ROUTING GRID TILES" "$work/split"/5310000?.osm.gz)
cp "$work/out/gmapsupp.img" "$here/routing_grid_tiles.img"

# The grid with turn restrictions.
python3 "$here/make_restricted_grid.py" "$work/restricted.osm" "$here/routing_restricted.txt"
rm -rf "$work/out" && mkdir "$work/out"
(cd "$work/out" && mkgmap --style-file="$here/style" --style=grid --route --net \
    --mapname=53200001 --description="RESTRICTED GRID" "$work/restricted.osm")
cp "$work/out/53200001.img" "$here/routing_restricted.img"

# Two parallel roads, for positions equally far from both.
cat >"$work/parallel.osm" <<'OSM'
<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="make_maps">
  <bounds minlat="47.7990" minlon="9.5990" maxlat="47.8020" maxlon="9.6040"/>
  <node id="1" version="1" lat="47.8000000" lon="9.6000000"/>
  <node id="2" version="1" lat="47.8000000" lon="9.6030000"/>
  <node id="3" version="1" lat="47.8010000" lon="9.6000000"/>
  <node id="4" version="1" lat="47.8010000" lon="9.6030000"/>
  <way id="100" version="1">
    <nd ref="1"/>
    <nd ref="2"/>
    <tag k="highway" v="residential"/>
    <tag k="name" v="South Road"/>
  </way>
  <way id="101" version="1">
    <nd ref="3"/>
    <nd ref="4"/>
    <tag k="highway" v="residential"/>
    <tag k="name" v="North Road"/>
  </way>
</osm>
OSM
rm -rf "$work/out" && mkdir "$work/out"
(cd "$work/out" && mkgmap --style-file="$here/style" --style=test --route --net \
    --mapname=52000003 --description="PARALLEL ROADS" "$work/parallel.osm")
cp "$work/out/52000003.img" "$here/routing_parallel.img"

# A roundabout with a road to either side.
cat >"$work/circle.osm" <<'OSM'
<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="make_maps">
  <bounds minlat="47.7990" minlon="9.5950" maxlat="47.8010" maxlon="9.6050"/>
  <node id="1" version="1" lat="47.8000000" lon="9.6006000"/>
  <node id="2" version="1" lat="47.8002828" lon="9.6004243"/>
  <node id="3" version="1" lat="47.8004000" lon="9.6000000"/>
  <node id="4" version="1" lat="47.8002828" lon="9.5995757"/>
  <node id="5" version="1" lat="47.8000000" lon="9.5994000"/>
  <node id="6" version="1" lat="47.7997172" lon="9.5995757"/>
  <node id="7" version="1" lat="47.7996000" lon="9.6000000"/>
  <node id="8" version="1" lat="47.7997172" lon="9.6004243"/>
  <node id="9" version="1" lat="47.8000000" lon="9.5960000"/>
  <node id="10" version="1" lat="47.8000000" lon="9.6040000"/>
  <way id="100" version="1">
    <nd ref="1"/>
    <nd ref="2"/>
    <nd ref="3"/>
    <nd ref="4"/>
    <nd ref="5"/>
    <nd ref="6"/>
    <nd ref="7"/>
    <nd ref="8"/>
    <nd ref="1"/>
    <tag k="highway" v="residential"/>
    <tag k="junction" v="roundabout"/>
    <tag k="name" v="Ring"/>
  </way>
  <way id="101" version="1">
    <nd ref="9"/>
    <nd ref="5"/>
    <tag k="highway" v="residential"/>
    <tag k="name" v="West Road"/>
  </way>
  <way id="102" version="1">
    <nd ref="1"/>
    <nd ref="10"/>
    <tag k="highway" v="residential"/>
    <tag k="name" v="East Road"/>
  </way>
</osm>
OSM
rm -rf "$work/out" && mkdir "$work/out"
(cd "$work/out" && mkgmap --style-file="$here/style" --style=test --route --net \
    --mapname=52000004 --description="ROUNDABOUT" "$work/circle.osm")
cp "$work/out/52000004.img" "$here/routing_circle.img"
ls -l "$here"/routing_*

# The address town: the search index and house numbers, as a gmapsupp, as a
# map folder, and without the index.
python3 "$here/make_address_town.py" "$work/west.osm" "$work/east.osm" "$here/address_town.txt"
address=(--style-file="$here/style" --style=address --route --net --housenumbers --code-page=1252
         --family-id=4711 --description="ADDRESS TOWN")
address_tiles=(--mapname=54000001 "$work/west.osm" --mapname=54000002 "$work/east.osm")
rm -rf "$work/out" && mkdir "$work/out"
(cd "$work/out" && mkgmap "${address[@]}" --index --gmapsupp "${address_tiles[@]}")
cp "$work/out/gmapsupp.img" "$here/address_town.img"
rm -rf "$work/out" "$here/address_folder" && mkdir "$work/out" "$here/address_folder"
(cd "$work/out" && mkgmap "${address[@]}" --index --tdbfile --overview-mapname=54000000 "${address_tiles[@]}")
cp "$work/out"/*.img "$work/out"/*.tdb "$work/out"/*.mdx "$here/address_folder/"
rm -rf "$work/out" && mkdir "$work/out"
(cd "$work/out" && mkgmap "${address[@]}" --gmapsupp "${address_tiles[@]}")
cp "$work/out/gmapsupp.img" "$here/address_plain.img"
ls -l "$here"/address_*

# The search town: many cities for the hit limit, one type code as line and
# area, and a postcode that the address town has too.
python3 "$here/make_search_town.py" "$work/search.osm"
rm -rf "$work/out" && mkdir "$work/out"
(cd "$work/out" && mkgmap --style-file="$here/style" --style=search --route --net --code-page=1252 \
    --family-id=4712 --description="SEARCH TOWN" --index --gmapsupp --mapname=54100001 "$work/search.osm")
cp "$work/out/gmapsupp.img" "$here/search_town.img"
ls -l "$here/search_town.img"

# The border street: one road whose number ranges name many villages.
python3 "$here/make_border_street.py" "$work/border.osm"
rm -rf "$work/out" && mkdir "$work/out"
(cd "$work/out" && mkgmap --style-file="$here/style" --style=address --route --net --housenumbers \
    --code-page=1252 --family-id=4713 --description="BORDER STREET" --index --gmapsupp --mapname=54200001 \
    "$work/border.osm")
cp "$work/out/gmapsupp.img" "$here/border_street.img"
ls -l "$here/border_street.img"
