# Pick demo: takes parts from a row of five places and puts them down at the drop point.
# Its teach file is "pick" (current layout).
from kovateach import KovaTeach

tv = KovaTeach()
home = tv.TPosition()
grid = tv.TPosition(5)
approach = tv.TJoint()
drop = tv.TPosition()

if __name__ == "__main__":
    print("home %s" % home.pos)
    for n, place in enumerate(grid):
        print("grid[%d] %s" % (n, place.pos))
    print("approach %s" % approach.jnt)
    print("drop %s" % drop.pos)
