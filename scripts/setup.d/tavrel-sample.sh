#!/usr/bin/env bash
# The sample sales table of the cross-tab demonstration program: alias DBDEMOS (a folder
# under the settings root holding database.sqlite) with table ECTSALES (Syear, Squarter,
# Salesp, Product, Amount). Made only when missing; an existing alias or table is kept.
#   tavrel-sample.sh REPO_TOP
set -euo pipefail
if [ -n "${COLLECTION_SETTINGS_ROOT:-}" ]; then
  root=${COLLECTION_SETTINGS_ROOT%/}
elif [ -n "${XDG_CONFIG_HOME:-}" ] && [ "${XDG_CONFIG_HOME:0:1}" = / ]; then
  root=${XDG_CONFIG_HOME%/}/collection
else
  root=${HOME:?}/.config/collection
fi
if ! command -v sqlite3 >/dev/null; then
  echo "setup: sqlite3 is missing; the cross-tab sample table was not made" >&2
  exit 0
fi
aliases=$root/engine/aliases.ini
mkdir -p "$root/engine"
touch "$aliases"
if ! grep -qi '^\[DBDEMOS\]' "$aliases"; then
  mkdir -p "$root/data/dbdemos"
  printf '\n[DBDEMOS]\nTYPE=STANDARD\nPATH=%s\n' "$root/data/dbdemos" >> "$aliases"
fi
folder=$(awk -F= 'tolower($0) ~ /^\[dbdemos\]/ {s=1; next} /^\[/ {s=0} s && toupper($1) == "PATH" {print substr($0, index($0, "=") + 1)}' "$aliases" | head -1)
[ -n "$folder" ] || folder=$root/data/dbdemos
mkdir -p "$folder"
db=$folder/database.sqlite
if sqlite3 "$db" "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ECTSALES' COLLATE NOCASE" | grep -q 1; then
  exit 0
fi
# Three years (1994-1996) x four quarters x six salespeople x five products; one in five
# combinations has no sales, some have two records.
sqlite3 "$db" <<'SQL'
CREATE TABLE ECTSALES (Syear VARCHAR(4), Squarter VARCHAR(2), Salesp VARCHAR(20), Product VARCHAR(20),
                       Amount FLOAT);
CREATE TEMP TABLE sp(i INTEGER, name TEXT);
INSERT INTO sp VALUES (0, 'Abernathy'), (1, 'Brightwater'), (2, 'Castellane'), (3, 'Dunmore'), (4, 'Ellery'),
                      (5, 'Fairweather');
CREATE TEMP TABLE pr(i INTEGER, name TEXT);
INSERT INTO pr VALUES (0, 'Anchor'), (1, 'Beacon'), (2, 'Compass'), (3, 'Lantern'), (4, 'Sextant');
WITH y(v) AS (VALUES (1994), (1995), (1996)), q(v) AS (VALUES (1), (2), (3), (4))
INSERT INTO ECTSALES
  SELECT CAST(y.v AS TEXT), 'Q' || q.v, sp.name, pr.name, ((y.v * 37 + q.v * 11 + sp.i * 5 + pr.i * 3) % 89) * 25 + 150
  FROM y, q, sp, pr WHERE (y.v + q.v * 3 + sp.i * 7 + pr.i * 2) % 5 <> 0 ORDER BY 1, 2, 3, 4;
INSERT INTO ECTSALES SELECT Syear, Squarter, Salesp, Product, Amount / 2 + 40 FROM ECTSALES WHERE rowid % 9 = 0;
SQL
echo "setup: the cross-tab sample table ECTSALES in $db"
