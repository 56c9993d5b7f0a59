#!/usr/bin/env python3
# Prints the named classes, enumerated types and method-pointer types of a compiled unit's
# interface, one "kind name" a line ("class", "enum", "event"), from "ppudump -Fj" output on
# standard input.
import json
import sys

for unit in json.load(sys.stdin):
    for item in unit.get("Interface", []):
        name = item.get("Name", "")
        if not name or name.startswith("$"):
            continue
        if item.get("Type") == "obj" and item.get("ObjType") == "class":
            print("class", name)
        elif item.get("Type") == "enum":
            print("enum", name)
        elif item.get("Type") == "proctype" and item.get("MethodPtr"):
            print("event", name)
