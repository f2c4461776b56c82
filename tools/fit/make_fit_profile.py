#!/usr/bin/python3
"""Writes src/fit/profile/FitProfileTables.cpp, the FIT profile 21.78 tables.

Source: the tab-separated tables in tools/fit/profile-21.78/ (see the README
there): messages.tsv, fields.tsv, components.tsv and subfields.tsv. The
tables are read with the Python standard library only and checked for
consistency (indexes, counts, base types, the fixed message order is taken
as it stands) before anything is written.

The output holds four flat arrays (components, subfield maps, subfields,
fields) and the message table fit::Profile::Mesgs, whose rows point into
them. Scales and offsets keep the decimals of the tables.

Usage: tools/fit/make_fit_profile.py [--data DIR] [--out FILE] [--check]
  --check  write nothing; exit 1 when FILE differs from what would be written.
The generated file is committed; run this only after changing the tables.
"""

import argparse
import csv
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_DATA = os.path.join(ROOT, "tools", "fit", "profile-21.78")
DEFAULT_OUT = os.path.join(ROOT, "src", "fit", "profile", "FitProfileTables.cpp")

BASE_TYPES = {
    "enum": 0x00, "sint8": 0x01, "uint8": 0x02, "sint16": 0x83, "uint16": 0x84,
    "sint32": 0x85, "uint32": 0x86, "string": 0x07, "float32": 0x88,
    "uint8z": 0x0A, "uint16z": 0x8B, "uint32z": 0x8C, "byte": 0x0D,
}


class ProfileError(Exception):
    pass


def read_tsv(data, name, columns):
    path = os.path.join(data, name)
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
    if not rows or rows[0] != columns:
        raise ProfileError(f"{name}: header is {rows[0] if rows else None}, expected {columns}")
    result = []
    for line, row in enumerate(rows[1:], start=2):
        if len(row) != len(columns):
            raise ProfileError(f"{name}:{line}: {len(row)} cells, expected {len(columns)}")
        result.append(dict(zip(columns, row)))
    return result


def as_int(text, where, low, high):
    try:
        value = int(text)
    except ValueError:
        raise ProfileError(f"{where}: not a whole number: {text!r}") from None
    if not low <= value <= high:
        raise ProfileError(f"{where}: {value} outside {low}..{high}")
    return value


def as_bool(text, where):
    if text not in ("true", "false"):
        raise ProfileError(f"{where}: not true or false: {text!r}")
    return text == "true"


def as_double(text, where):
    """The decimal as a C++ double literal, keeping the printed digits."""
    try:
        float(text)
    except ValueError:
        raise ProfileError(f"{where}: not a number: {text!r}") from None
    if not all(c in "-0123456789." for c in text) or text.count(".") > 1:
        raise ProfileError(f"{where}: not a plain decimal: {text!r}")
    return text if "." in text else text + ".0"


def base_type(name, code, where):
    if name not in BASE_TYPES:
        raise ProfileError(f"{where}: unknown base type {name!r}")
    if int(code, 16) != BASE_TYPES[name]:
        raise ProfileError(f"{where}: base type {name} with code {code}")
    return BASE_TYPES[name]


def wide(text, where):
    if not all(0x20 <= ord(c) < 0x7F for c in text):
        raise ProfileError(f"{where}: text is not printable ASCII: {text!r}")
    return 'L"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def load(data):
    mesgs = read_tsv(data, "messages.tsv", ["index", "num", "name", "num_fields"])
    fields = read_tsv(data, "fields.tsv", [
        "mesg_index", "field_index", "num", "name", "base_type", "base_type_code", "array",
        "scale", "offset", "units", "accumulated", "type_name", "profile_type",
        "num_components", "num_subfields"])
    components = read_tsv(data, "components.tsv", [
        "mesg_index", "field_index", "subfield_index", "component_index", "target_num",
        "target_name", "bits", "scale", "offset", "accumulate"])
    subfields = read_tsv(data, "subfields.tsv", [
        "mesg_index", "field_index", "subfield_index", "name", "base_type", "base_type_code",
        "scale", "offset", "units", "type_name", "num_maps", "maps", "num_components"])

    # Messages, in table order.
    table = []
    seen_nums = set()
    for i, m in enumerate(mesgs):
        where = f"messages.tsv row {i}"
        if as_int(m["index"], where, 0, 65535) != i:
            raise ProfileError(f"{where}: index {m['index']} out of order")
        num = as_int(m["num"], where, 0, 65534)
        if num in seen_nums:
            raise ProfileError(f"{where}: message number {num} twice")
        seen_nums.add(num)
        table.append({"num": num, "name": wide(m["name"], where), "label": m["name"],
                      "num_fields": as_int(m["num_fields"], where, 0, 65535), "fields": []})

    # Fields, grouped by message in row order.
    by_key = {}
    for r in fields:
        where = f"fields.tsv {r['mesg_index']}/{r['field_index']}"
        mi = as_int(r["mesg_index"], where, 0, len(table) - 1)
        fi = as_int(r["field_index"], where, 0, 65535)
        mesg = table[mi]
        if fi != len(mesg["fields"]):
            raise ProfileError(f"{where}: field rows out of order")
        field = {
            "num": as_int(r["num"], where, 0, 255),
            "name": wide(r["name"], where),
            "label": r["name"],
            "type": base_type(r["base_type"], r["base_type_code"], where),
            "scale": as_double(r["scale"], where),
            "offset": as_double(r["offset"], where),
            "units": wide(r["units"], where),
            "accumulated": as_bool(r["accumulated"], where),
            "profile_type": as_int(r["profile_type"], where, 0, 0xFFFFFFFF),
            "num_components": as_int(r["num_components"], where, 0, 65535),
            "num_subfields": as_int(r["num_subfields"], where, 0, 65535),
            "components": [],
            "subfields": [],
        }
        if any(f["num"] == field["num"] for f in mesg["fields"]):
            raise ProfileError(f"{where}: field number {field['num']} twice in its message")
        mesg["fields"].append(field)
        by_key[(mi, fi)] = field
    for mesg in table:
        if len(mesg["fields"]) != mesg["num_fields"]:
            raise ProfileError(f"message {mesg['label']}: {len(mesg['fields'])} field rows, "
                               f"num_fields says {mesg['num_fields']}")

    # Subfields, in row order within their field.
    for r in subfields:
        where = f"subfields.tsv {r['mesg_index']}/{r['field_index']}/{r['subfield_index']}"
        key = (as_int(r["mesg_index"], where, 0, 65535), as_int(r["field_index"], where, 0, 65535))
        if key not in by_key:
            raise ProfileError(f"{where}: no such field")
        field = by_key[key]
        if as_int(r["subfield_index"], where, 0, 65535) != len(field["subfields"]):
            raise ProfileError(f"{where}: subfield rows out of order")
        maps = []
        for item in r["maps"].split(","):
            ref, _, value = item.partition(":")
            maps.append((as_int(ref, where, 0, 255), as_int(value, where, 0, 0xFFFFFFFF)))
        if len(maps) != as_int(r["num_maps"], where, 1, 65535):
            raise ProfileError(f"{where}: {len(maps)} maps, num_maps says {r['num_maps']}")
        field["subfields"].append({
            "name": wide(r["name"], where),
            "type": base_type(r["base_type"], r["base_type_code"], where),
            "scale": as_double(r["scale"], where),
            "offset": as_double(r["offset"], where),
            "units": wide(r["units"], where),
            "maps": maps,
            "num_components": as_int(r["num_components"], where, 0, 65535),
            "components": [],
        })

    # Components of fields and of subfields, least significant bits first.
    for r in components:
        where = (f"components.tsv {r['mesg_index']}/{r['field_index']}/"
                 f"{r['subfield_index']}/{r['component_index']}")
        key = (as_int(r["mesg_index"], where, 0, 65535), as_int(r["field_index"], where, 0, 65535))
        if key not in by_key:
            raise ProfileError(f"{where}: no such field")
        owner = by_key[key]
        if r["subfield_index"]:
            si = as_int(r["subfield_index"], where, 0, 65535)
            if si >= len(owner["subfields"]):
                raise ProfileError(f"{where}: no such subfield")
            owner = owner["subfields"][si]
        if as_int(r["component_index"], where, 0, 65535) != len(owner["components"]):
            raise ProfileError(f"{where}: component rows out of order")
        owner["components"].append({
            "num": as_int(r["target_num"], where, 0, 255),
            "bits": as_int(r["bits"], where, 1, 32),
            "scale": as_double(r["scale"], where),
            "offset": as_double(r["offset"], where),
            "accumulate": as_bool(r["accumulate"], where),
        })

    for mesg in table:
        for field in mesg["fields"]:
            where = f"{mesg['label']}.{field['label']}"
            if len(field["subfields"]) != field["num_subfields"]:
                raise ProfileError(f"{where}: subfield count does not match")
            for owner in [field] + field["subfields"]:
                if len(owner["components"]) != owner["num_components"]:
                    raise ProfileError(f"{where}: component count does not match")
                nums = {f["num"] for f in mesg["fields"]}
                if any(c["num"] not in nums for c in owner["components"]):
                    raise ProfileError(f"{where}: a component targets a field not in the message")
            for sub in field["subfields"]:
                if any(ref not in {f["num"] for f in mesg["fields"]} for ref, _ in sub["maps"]):
                    raise ProfileError(f"{where}: a subfield refers to a field not in the message")
    return table


def render(table):
    components, maps, subfields, fields = [], [], [], []

    def component_rows(owner):
        if not owner["components"]:
            return "nullptr"
        start = len(components)
        for c in owner["components"]:
            components.append("    {%s, %s, %d, %d, %s}," % (
                c["scale"], c["offset"], c["num"], c["bits"], "true" if c["accumulate"] else "false"))
        return f"&kComponents[{start}]"

    for mesg in table:
        mesg["first_field"] = len(fields)
        for field in mesg["fields"]:
            field_components = component_rows(field)
            sub_start = len(subfields)
            for sub in field["subfields"]:
                map_start = len(maps)
                for ref, value in sub["maps"]:
                    maps.append(f"    {{{value}u, {ref}}},")
                sub_components = component_rows(sub)
                subfields.append("    {&kMaps[%d], %s, %s, %s, %s, %s, %d, %d, 0x%02X}," % (
                    map_start, sub_components, sub["name"], sub["units"], sub["scale"],
                    sub["offset"], len(sub["maps"]), len(sub["components"]), sub["type"]))
            subfield_pointer = f"&kSubFields[{sub_start}]" if field["subfields"] else "nullptr"
            fields.append("    {%s, %s, %s, %s, %s, %s, %d, %d, %d, 0x%02X, %s, %du}," % (
                field_components, subfield_pointer, field["name"], field["units"], field["scale"],
                field["offset"], len(field["components"]), len(field["subfields"]), field["num"],
                field["type"], "true" if field["accumulated"] else "false", field["profile_type"]))

    out = []
    out.append("// Generated by tools/fit/make_fit_profile.py from tools/fit/profile-21.78/*.tsv.")
    out.append("// Do not edit: change the tables or the script and run it again.")
    out.append("// %d messages, %d fields, %d subfields, %d subfield maps, %d components." % (
        len(table), len(fields), len(subfields), len(maps), len(components)))
    out.append("")
    out.append('#include "fit/profile/FitProfile.h"')
    out.append("")
    out.append("namespace fit {")
    out.append("")
    out.append("namespace {")
    out.append("")
    out.append("// {scale, offset, num, bits, accumulate}")
    out.append(f"const ProfileComponent kComponents[{len(components)}] = {{")
    out.extend(components)
    out.append("};")
    out.append("")
    out.append("// {refFieldValue, refFieldNum}")
    out.append(f"const ProfileSubFieldMap kMaps[{len(maps)}] = {{")
    out.extend(maps)
    out.append("};")
    out.append("")
    out.append("// {maps, components, name, units, scale, offset, numMaps, numComponents, type}")
    out.append(f"const ProfileSubField kSubFields[{len(subfields)}] = {{")
    out.extend(subfields)
    out.append("};")
    out.append("")
    out.append("// {components, subFields, name, units, scale, offset, numComponents, numSubFields,")
    out.append("//  num, type, isAccumulated, profileType}")
    out.append(f"const ProfileField kFields[{len(fields)}] = {{")
    for i, mesg in enumerate(table):
        rows = fields[mesg["first_field"]:mesg["first_field"] + len(mesg["fields"])]
        if rows:
            # The first row of each message names it.
            out.append(f"{rows[0]} // {i} {mesg['label']}")
            out.extend(rows[1:])
    out.append("};")
    out.append("")
    out.append("} // namespace")
    out.append("")
    out.append("// {fields, name, num, numFields}")
    out.append("const ProfileMesg Profile::Mesgs[Profile::NumMesgs] = {")
    for i, mesg in enumerate(table):
        pointer = f"&kFields[{mesg['first_field']}]" if mesg["fields"] else "nullptr"
        out.append(f"    {{{pointer}, {mesg['name']}, {mesg['num']}, {len(mesg['fields'])}}}, // {i}")
    out.append("};")
    out.append("")
    out.append("} // namespace fit")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", default=DEFAULT_DATA, help="folder of the .tsv tables")
    parser.add_argument("--out", default=DEFAULT_OUT, help="the C++ file to write")
    parser.add_argument("--check", action="store_true",
                        help="compare with the committed file instead of writing it")
    args = parser.parse_args()
    try:
        text = render(load(args.data))
    except (OSError, ProfileError) as e:
        print(f"make_fit_profile: {e}", file=sys.stderr)
        return 2
    data = text.encode("utf-8")
    if args.check:
        try:
            with open(args.out, "rb") as f:
                current = f.read()
        except OSError as e:
            print(f"make_fit_profile: {e}", file=sys.stderr)
            return 1
        if current != data:
            print(f"make_fit_profile: {args.out} differs from the tables; "
                  "run tools/fit/make_fit_profile.py", file=sys.stderr)
            return 1
        print(f"make_fit_profile: {args.out} is up to date")
        return 0
    with open(args.out, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
