# Writes the seeds of the shapefile fuzz target with pyshp (python3-pyshp):
# each seed is the main file's length (4 bytes, low first), the main file
# and its index. Run from this folder: python3 make_shapefile_seeds.py
import os, struct, tempfile
import shapefile

def seed(name, kind, add):
    folder = tempfile.mkdtemp()
    base = os.path.join(folder, 'seed')
    with shapefile.Writer(base, shapeType=kind) as w:
        w.field('name', 'C')
        add(w)
    main = open(base + '.shp', 'rb').read()
    index = open(base + '.shx', 'rb').read()
    with open(os.path.join('shapefile', name), 'wb') as out:
        out.write(struct.pack('<I', len(main)) + main + index)

square = [(0, 0), (0, 10), (10, 10), (10, 0), (0, 0)]
hole = [(4, 4), (6, 4), (6, 6), (4, 6), (4, 4)]
seed('points', shapefile.POINT, lambda w: (w.point(1, 2), w.record('a'), w.point(3, 4), w.record('b')))
seed('arcs', shapefile.POLYLINE, lambda w: (w.line([[(0, 0), (1, 0)], [(5, 5), (6, 5), (6, 6)]]), w.record('a')))
seed('holes', shapefile.POLYGON, lambda w: (w.poly([square, hole]), w.record('a')))
seed('polygonz', shapefile.POLYGONZ,
     lambda w: (w.polyz([[(0, 0, 3), (0, 2, 3), (2, 2, 3), (2, 0, 3), (0, 0, 3)]]), w.record('z')))
seed('multipoint', shapefile.MULTIPOINT, lambda w: (w.multipoint([(1, 1), (2, 2)]), w.record('m')))
