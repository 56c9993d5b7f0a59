# Builds the flag table of the image tests: every country of iso-codes with its 320x240 flag
# turned into a BMP by netpbm (24-bit; every fifth one quantised to an 8-bit palette BMP; every
# seventh stored behind the class library's 8-byte graphic header), the netpbm reading of each
# stored bitmap (bmptopnm) as the probe oracle, and an SQLite file written by the sqlite3 tool.
# Usage: make_flags.py DIR
import json, os, struct, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

out = sys.argv[1]
flags = '/usr/share/iso-flags-png-320x240'
countries = json.load(open('/usr/share/iso-codes/json/iso_3166-1.json'))['3166-1']
countries.sort(key=lambda c: c['alpha_2'])

def run(args, data):
    return subprocess.run(args, input=data, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout

def convert(item):
    i, c = item
    code = c['alpha_2']
    ppm = run(['pngtopnm', '-mix', '-background', 'white', os.path.join(flags, code.lower() + '.png')], None)
    if i % 5 == 4:
        bmp = run(['ppmtobmp', '-bpp', '8'], run(['pnmquant', '256'], ppm))
    else:
        bmp = run(['ppmtobmp', '-bpp', '24'], ppm)
    open(os.path.join(out, code + '.ppm'), 'wb').write(run(['bmptopnm'], bmp))
    stored = bmp
    if i % 7 == 6:
        stored = struct.pack('<HHI', 1, 0x0100, len(bmp)) + bmp
    path = os.path.join(out, code + '.blob')
    open(path, 'wb').write(stored)
    name = c['name'].replace("'", "''")[:60]
    return "INSERT INTO Country VALUES('%s','%s',readfile('%s'));" % (code, name, path)

with ThreadPoolExecutor(max_workers=3) as pool:
    inserts = list(pool.map(convert, enumerate(countries)))
sql = ['CREATE TABLE Country(Code VARCHAR(2) PRIMARY KEY, Name VARCHAR(60), Flag GRAPHIC);', 'BEGIN;']
sql += inserts
sql.append('COMMIT;')
if os.path.exists(os.path.join(out, 'countries.sqlite')):
    os.remove(os.path.join(out, 'countries.sqlite'))
subprocess.run(['sqlite3', '-batch', os.path.join(out, 'countries.sqlite')], input='\n'.join(sql).encode(),
               check=True)
print(len(countries))
