#!/usr/bin/env python3
# Prints "kind visibility name" for each member of a class, read from "ppudump -Fj" output
# on standard input (ppudump leaves out "public"); the class name is the first argument.
import json
import sys

units = json.load(sys.stdin)
for unit in units:
    for item in unit.get("Interface", []):
        if item.get("Name") == sys.argv[1]:
            for member in item.get("Fields", []):
                print(member["Type"], member.get("Visibility", "public"), member.get("Name", "?"))
